// The autopilot plays demo games of both variants back to back for many hours
// of test-clock time, and the model is checked after every step.
#include "common/test_length.h"
#include "rules_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace rulesTest;

namespace {

// A score or a miss must come within this many steps; a full caught journey is 63.
constexpr int stillStepLimit = 400;

// Sixty hours of test-clock time natively; two under an emulator.
uint32_t soakHours() { return testLength(60u, 2u); }

bool shown(int32_t state) { return state == Travelling || state == Held || state == Caught; }
bool crashed(int32_t state) { return state == Crashed || state == CrashEnding; }

// What is wrong with the model, or nullptr when it is consistent.
const char* inconsistency()
{
    const GameState& g = gameState;
    int32_t inPlay = 0;
    bool pathShown[pathPositionCount] = {};
    bool crashShown[laneCount] = {};
    for (const FallerSlot& slot : fallerSlots) {
        if (slot.active == 0) continue;
        if (slot.state < Waiting || slot.state > Caught) return "a faller in an unknown state";
        if (slot.position < 0 || slot.position > lastPathPosition) return "a faller off the path";
        if (slot.state != Waiting) ++inPlay;
        if (shown(slot.state)) pathShown[slot.position] = true;
        if (crashed(slot.state)) {
            const int32_t lane = laneOfBouncePoint(slot.position);
            if (lane < 0) return "a crash away from a bounce point";
            crashShown[lane] = true;
        }
    }
    if (inPlay != g.fallersInPlay) return "fallersInPlay differs from the slots in play";
    if (g.fallersInPlay > g.fallerCap) return "more fallers in play than the cap";
    if (g.lane < 0 || g.lane >= laneCount) return "catcher outside the lanes";
    for (int32_t lane = 0; lane < laneCount; ++lane) {
        if ((segmentTable[catcherSegment(lane)].lit == 1) != (lane == g.lane)) return "catcher segments wrong";
        const bool lit = segmentTable[crashSegment(lane)].lit == 1;
        if (lit != crashShown[lane]) return "crash segment does not match the crashed fallers";
        if (segmentTable[crashAnimLeftSegment(lane)].lit != segmentTable[crashSegment(lane)].lit ||
            segmentTable[crashAnimRightSegment(lane)].lit != segmentTable[crashSegment(lane)].lit) {
            return "crash figures not lit together";
        }
    }
    for (int32_t p = 0; p < pathPositionCount; ++p) {
        if ((segmentTable[pathSegment(p)].lit == 1) != pathShown[p]) return "path segments do not match the fallers";
    }
    if (g.misses < 0 || g.misses > 3) return "misses out of range";
    for (int32_t n = 1; n <= 3; ++n) {
        if ((segmentTable[missMarkerSegment(n)].lit == 1) != (n <= g.misses)) return "miss markers wrong";
    }
    if ((segmentTable[missLabelSegment].lit == 1) != (g.misses > 0)) return "MISS label wrong";
    if ((segmentTable[gameALabelSegment].lit == 1) != (g.variant == GameA) ||
        (segmentTable[gameBLabelSegment].lit == 1) == (g.variant == GameA)) {
        return "variant label wrong";
    }
    return nullptr;
}

// The slots and lit path segments, for a failure message.
std::string describeModel()
{
    std::string text = "slots:";
    for (const FallerSlot& slot : fallerSlots) {
        if (slot.active == 0) continue;
        text += " [pos " + std::to_string(slot.position) + " state " + std::to_string(slot.state) + " route " +
                std::to_string(slot.route) + "]";
    }
    text += "; lit path positions:";
    for (int32_t p = 0; p < pathPositionCount; ++p) {
        // Appended in two parts: GCC 12 at -O2 for ARM warns (-Wrestrict) on " " + string.
        if (segmentTable[pathSegment(p)].lit == 1) text.append(" ").append(std::to_string(p));
    }
    text += "; phase " + std::to_string(gameState.phase) + " missSequence " + std::to_string(gameState.missSequence);
    return text;
}

struct SoakFigures {
    int games[2] = {};
    int32_t bestScore[2] = {};
    int64_t totalScore = 0;
    uint64_t steps = 0;
    uint64_t frames = 0;
    int longestStill = 0;
    int bonusFlashes = 0;
};

// Frame lengths and the autopilot's lapses come from a generator of their
// own, so rand() stays the game's.
uint32_t soakSeed = 12345;
uint32_t nextSoakDraw()
{
    soakSeed ^= soakSeed << 13;
    soakSeed ^= soakSeed >> 17;
    soakSeed ^= soakSeed << 5;
    return soakSeed;
}

void startDemoGame(GameVariant variant)
{
    // Drops the record of sound requests, which would otherwise grow for hours.
    ScriptSettings settings;
    settings.startMs = ticks();
    settings.keepFrames = false;
    scriptReset(settings);
    resetGame(variant);
}

// Demo games, Game A and Game B in turn, until `hours` of test-clock time have
// passed. With `lapseOneIn` above 0 the autopilot sits out one frame in that
// many, so games end sooner and the early, sparsely filled game is played
// far more often.
void soak(uint32_t hours, uint32_t lapseOneIn, SoakFigures& figures)
{
    scriptReset();
    bonusFlashFrame = nullptr;
    srand(2024);
    soakSeed = 12345;
    const uint32_t endMs = hours * 3600u * 1000u;
    GameVariant variant = GameA;
    startDemoGame(variant);
    int32_t lastScore = 0;
    int32_t lastMisses = 0;
    int stillSteps = 0;

    while (ticks() < endMs) {
        const int32_t phaseBefore = gameState.phase;
        const int32_t missesBefore = gameState.misses;
        if (lapseOneIn == 0 || nextSoakDraw() % lapseOneIn != 0) runAutopilotIfDue();
        checkCatches();
        spawnFaller();
        updateDifficulty();
        const StepResult result = runGameStep();
        ++figures.frames;
        if (gameState.phase != phaseBefore) {
            ++figures.steps;
            if (gameState.misses < missesBefore) ++figures.bonusFlashes;
            const char* problem = inconsistency();
            ASSERT_TRUE(problem == nullptr) << problem << " (game " << figures.games[0] + figures.games[1] << ", score "
                                            << gameState.score << ", at " << ticks() << " ms) " << describeModel();
            ASSERT_GE(gameState.score, lastScore);
            stillSteps = gameState.score != lastScore || gameState.misses != lastMisses ? 0 : stillSteps + 1;
            if (stillSteps > figures.longestStill) figures.longestStill = stillSteps;
            ASSERT_LE(stillSteps, stillStepLimit)
                << "standing still at score " << gameState.score << " " << describeModel();
            lastScore = gameState.score;
            lastMisses = gameState.misses;
        }
        if (result == StepResult::GameOver) {
            ASSERT_EQ(gameState.misses, 3);
            ASSERT_EQ(gameState.missSequence, 1);
            const int v = variant == GameA ? 0 : 1;
            ++figures.games[v];
            figures.totalScore += gameState.score;
            if (gameState.score > figures.bestScore[v]) figures.bestScore[v] = gameState.score;
            variant = variant == GameA ? GameB : GameA;
            startDemoGame(variant);
            lastScore = 0;
            lastMisses = 0;
            stillSteps = 0;
        }
        scriptAdvance(1 + nextSoakDraw() % 4);
    }
}

void report(const char* name, uint32_t hours, const SoakFigures& f)
{
    const int games = f.games[0] + f.games[1];
    std::printf("soak %s: %u simulated hours, %llu frames, %llu steps; games A %d (best %d), B %d (best %d), "
                "mean score %lld; %d bonus flashes; longest stretch without a score or miss: %d steps\n",
                name, hours, static_cast<unsigned long long>(f.frames), static_cast<unsigned long long>(f.steps),
                f.games[0], f.bestScore[0], f.games[1], f.bestScore[1],
                games > 0 ? static_cast<long long>(f.totalScore / games) : 0LL, f.bonusFlashes, f.longestStill);
}

// Long games: the autopilot rarely misses, so most of the time is spent at
// full speed with a full cap.
TEST(SoakDemo, SharpAutopilotSixtyHours)
{
    SoakFigures figures;
    soak(soakHours(), 0, figures);
    if (HasFatalFailure()) return;
    report("sharp", soakHours(), figures);
    EXPECT_GT(figures.games[0], 0);
    EXPECT_GT(figures.games[1], 0);
}

// Short games: many starts, crashes, bonuses and hundred pauses.
TEST(SoakDemo, LapsingAutopilotSixtyHours)
{
    SoakFigures figures;
    soak(soakHours(), 6, figures);
    if (HasFatalFailure()) return;
    report("lapsing", soakHours(), figures);
    EXPECT_GT(figures.games[0], 0);
    EXPECT_GT(figures.games[1], 0);
}

} // namespace
