/*
 * Checks a replayed program against its rules one frame at a time: afterFrame takes a snapshot of
 * the mode controller's state, the game model and the high score table, then compares it with the
 * snapshot of the frame before and with what Memory has kept across frames. Each check adds to its
 * rule's count of applications and keeps only that rule's first breach, with the time it happened.
 * afterFrame must run after every shown frame, and atEnd once after the last one, because the
 * closing and game-over checks read the whole list of sounds the script has collected up to then.
 */
#include "replay/replay_rules.h"

#include "app/modes.h"
#include "audio/sound.h"
#include "common/mode_watch.h"
#include "gfx/render.h"
#include "platform/platform_script.h"
#include "rules/playfield.h"
#include "scores/highscores.h"

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// afterFrame and atEnd pick these reports by position, 0 to 6, so the order here must match
// theirs; each entry starts with an applied count of 0 and no breach, which check fills in.
const std::vector<RuleReport> ruleList = {
    {"figures",
     "in every frame of a game the lit figures match the model: one catcher, in its lane; the label of the "
     "variant; one miss marker per miss from the right and MISS with the first; a shown figure for every faller in "
     "play, and no more in play than the cap",
     0,
     {}},
    {"hundred-pause", "while the hundred pause holds with two or more fallers in play, no faller enters", 0, {}},
    {"bonus",
     "misses go down only by the clear-misses bonus: to 0, at a score of 200, 500 or a multiple of 500; every "
     "frame of its flash is the whole playfield and the score, as the renderer draws them",
     0,
     {}},
    {"game-over",
     "a player's game lost by its third miss sounds three alarms 500 ms apart over the final picture before "
     "the hold",
     0,
     {}},
    {"hold",
     "the hold after a game lasts 10000 ms unless a command ends it, then a demo of that game's variant",
     0,
     {}},
    {"table",
     "after a player's game the table holds its score at the place the insertion rule gives (a qualifying score is "
     "saved in score.dat and leads back to attract mode); a score that does not qualify changes nothing",
     0,
     {}},
    {"closing", "leaving ends with two frames that are black from edge to edge, each after an alarm", 0, {}},
};

// A state of the mode controller; none outside it (the closing sequence).
using ControllerState = std::optional<ModeState>;

bool inGame(ControllerState state) { return state == ModeState::PlayGameA || state == ModeState::PlayGameB; }
bool showsAGame(ControllerState state)
{
    // An empty state, as in the closing sequence, matches none of these, so closing frames are
    // never checked as a game.
    return state == ModeState::Attract || state == ModeState::PostGame || inGame(state);
}

// For example 200, 500, 1000 and 1500 qualify; 700, 750 and 900 do not.
bool isBonusScore(int32_t score) { return score == 200 || score == 500 || (score >= 1000 && score % 500 == 0); }

// One frame's worth of what the rules compare; heldScore is read from the mode controller and
// serves as the score of a game that has just ended.
struct Snapshot {
    uint32_t atMs = 0;
    ControllerState state;
    int32_t heldScore = 0;
    GameState game = {};
    HighScoreTable table = {};
};

// Copies the whole game model and table so later frames compare against values the program may
// since have changed; the state stays empty when no mode controller is active.
Snapshot takeSnapshot()
{
    Snapshot s;
    s.atMs = ticks();
    const ModeController* mode = activeModeController;
    if (mode != nullptr) s.state = mode->state;
    s.heldScore = mode != nullptr ? mode->heldScore : 0;
    s.game = gameState;
    std::memcpy(s.table, highScores, sizeof s.table);
    return s;
}

// A segment counts as lit only when its flag is exactly 1.
bool lit(int segment) { return segmentTable[segment].lit == 1; }

// What the figures should show for the model; empty when they do.
std::string figuresFault(const GameState& g)
{
    // Each lane's catcher is lit exactly when it is the model's lane, so exactly one catcher
    // shows.
    for (int lane = 0; lane < laneCount; ++lane) {
        if (lit(catcherSegment(lane)) != (lane == g.lane)) return "catcher " + std::to_string(lane);
    }
    // The A label is lit only in Game A and the B label only otherwise.
    if (lit(gameALabelSegment) != (g.variant == GameA) || lit(gameBLabelSegment) == (g.variant == GameA)) {
        return "variant label";
    }
    // The bonus flash blinks the markers before it clears them.
    if (g.bonusPending == 0) {
        // Marker n is lit exactly when n is at most the miss count: with 2 misses markers 1 and 2
        // show and 3 does not.
        for (int n = 1; n <= 3; ++n) {
            if (lit(missMarkerSegment(n)) != (n <= g.misses)) return "miss marker " + std::to_string(n);
        }
        if (lit(missLabelSegment) != (g.misses > 0)) return "MISS label";
    }
    int32_t inPlay = 0;
    for (const FallerSlot& slot : fallerSlots) {
        // Only active slots whose state lies from Travelling to Caught, by the enum's order, count
        // as in play.
        if (slot.active == 0 || slot.state < Travelling || slot.state > Caught) continue;
        ++inPlay;
        // A crashing faller shows at the crash figure of its bounce point's lane, any other at its
        // path figure.
        const bool shown = slot.state == Crashed || slot.state == CrashEnding
                               ? lit(crashSegment(laneOfBouncePoint(slot.position)))
                               : lit(pathSegment(slot.position));
        if (!shown) return "a faller at " + std::to_string(slot.position) + " is not shown";
    }
    if (inPlay != g.fallersInPlay) return "fallers in play " + std::to_string(g.fallersInPlay);
    if (g.fallersInPlay > g.fallerCap) return "more fallers than the cap";
    return {};
}

// Whether the frame on the screen is exactly the renderer's playfield of the
// lit figures with `score`; empty when it is. The screen is drawn again for
// the comparison and put back as it was.
std::string pictureFault(int32_t score)
{
    // The comparison copies w bytes per row, one byte per pixel, redraws the playfield and score
    // over the screen, compares, then copies the saved rows back.
    SDL_Surface* screen = screenSurface;
    std::vector<Uint8> shown(static_cast<size_t>(screen->w) * screen->h);
    const auto row = [screen](int y) { return static_cast<Uint8*>(screen->pixels) + y * screen->pitch; };
    for (int y = 0; y < screen->h; ++y) std::memcpy(&shown[static_cast<size_t>(y) * screen->w], row(y), screen->w);
    drawPlayfield(segmentTable);
    drawScore(screen, score, scoreX, scoreY);
    std::string fault;
    for (int y = 0; y < screen->h && fault.empty(); ++y) {
        for (int x = 0; x < screen->w; ++x) {
            if (row(y)[x] == shown[static_cast<size_t>(y) * screen->w + x]) continue;
            fault =
                "the picture differs from the playfield and score at " + std::to_string(x) + "," + std::to_string(y);
            break;
        }
    }
    for (int y = 0; y < screen->h; ++y) std::memcpy(row(y), &shown[static_cast<size_t>(y) * screen->w], screen->w);
    return fault;
}

// The table after a player's game of `variant` scoring `score`, by the
// insertion rule; `inserted` is the new entry's index or -1.
void insertByTheRule(HighScoreTable& table, GameVariant variant, int32_t score, int& inserted)
{
    // Game A owns entries 0 to 4 and Game B entries 5 to 9.
    const int half = variant == GameA ? 0 : 5;
    inserted = -1;
    // A score must beat the half's fifth entry outright; a tie does not qualify.
    if (score <= table[half + 4].score) return;
    // p climbs from the bottom while the score beats the entry above, so an equal score goes below
    // it: with 500, 400, 300, 200, 100 a score of 350 stops at p = 2, entries 2 and 3 move down
    // and 100 drops out.
    int p = half + 4;
    while (p > half && score > table[p - 1].score) --p;
    for (int i = half + 4; i > p; --i) table[i] = table[i - 1];
    table[p].score = score;
    inserted = p;
}

// A name is three characters, each a space, a digit or a capital letter, followed by a NUL.
bool entryName(const char (&name)[4])
{
    for (int i = 0; i < 3; ++i) {
        const char c = name[i];
        if (!(c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
    }
    return name[3] == '\0';
}

// Up to 81 bytes are read so a longer file fails the size test; each 8-byte record is the 4-byte
// name, then the score as 4 little-endian bytes.
bool fileHolds(const HighScoreTable& table)
{
    FILE* file = std::fopen("score.dat", "rb");
    if (file == nullptr) return false;
    unsigned char bytes[81] = {};
    const size_t size = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    if (size != 80) return false;
    for (int i = 0; i < highScoreCount; ++i) {
        if (std::memcmp(bytes + 8 * i, table[i].name, 4) != 0) return false;
        uint32_t score = 0;
        for (int k = 0; k < 4; ++k) score |= static_cast<uint32_t>(bytes[8 * i + 4 + k]) << (8 * k);
        if (static_cast<int32_t>(score) != table[i].score) return false;
    }
    return true;
}

// The expected table is the one at the game's first frame with the held score inserted; the new
// entry's name is only checked for being a valid name, the others must be unchanged.
std::string tableFault(const Snapshot& before, const Snapshot& now, const GameState& ended)
{
    HighScoreTable expected;
    std::memcpy(expected, before.table, sizeof expected);
    int inserted = -1;
    insertByTheRule(expected, ended.variant, now.heldScore, inserted);
    for (int i = 0; i < highScoreCount; ++i) {
        if (now.table[i].score != expected[i].score) return "score of entry " + std::to_string(i);
        const bool nameOk =
            i == inserted ? entryName(now.table[i].name) : std::memcmp(now.table[i].name, expected[i].name, 4) == 0;
        if (!nameOk) return "name of entry " + std::to_string(i);
    }
    if (inserted >= 0) {
        if (now.state != ModeState::Attract) return "a qualifying score did not lead back to attract mode";
        if (!fileHolds(now.table)) return "score.dat does not hold the new table";
    } else if (now.state != ModeState::PostGame) {
        return "a score that does not qualify did not lead to the hold";
    }
    return {};
}

} // namespace

// What afterFrame carries from one frame to the next.
struct RuleChecker::Memory {
    uint32_t frameMs;
    Snapshot previous;
    Snapshot gameStart;    // first frame of the current player's game
    uint32_t holdFrom = 0; // first frame of the current hold
    GameVariant holdVariant = 0;
    int outsideFrames = 0; // frames shown after the mode controller returned
    bool outsideAllBlack = true;
    bool pauseHeld = false;                    // a hundred pause is on and has not yet seen at most one faller in play
    std::optional<uint32_t> bonusPendingSince; // first frame of a player's game with the bonus pending
};

const std::vector<RuleReport>& knownRules() { return ruleList; }

// reports_ starts as a copy of ruleList, so every checker counts from zero.
RuleChecker::RuleChecker(uint32_t frameMs) : memory_(std::make_unique<Memory>()), reports_(ruleList)
{
    memory_->frameMs = frameMs;
}

RuleChecker::~RuleChecker() = default;

namespace {

// Every call counts as an application, even one that finds nothing; a later breach never replaces
// the first.
void check(RuleReport& rule, const std::string& fault, uint32_t atMs)
{
    ++rule.applied;
    if (!fault.empty() && rule.firstBreach.empty()) rule.firstBreach = "at " + std::to_string(atMs) + ": " + fault;
}

} // namespace

void RuleChecker::afterFrame()
{
    Memory& m = *memory_;
    const Snapshot now = takeSnapshot();
    const Snapshot& before = m.previous;
    RuleReport& figures = reports_[0];
    RuleReport& hundredPause = reports_[1];
    RuleReport& bonus = reports_[2];
    RuleReport& gameOver = reports_[3];
    RuleReport& hold = reports_[4];
    RuleReport& table = reports_[5];

    // Only the 320 by 240 area is compared, byte by byte, against the palette's black.
    if (!now.state) {
        // The closing sequence, after the mode controller has returned.
        ++m.outsideFrames;
        const auto black = static_cast<Uint8>(SDL_MapRGB(screenSurface->format, 0, 0, 0));
        for (int y = 0; y < 240; ++y) {
            const auto* row = static_cast<const Uint8*>(screenSurface->pixels) + y * screenSurface->pitch;
            for (int x = 0; x < 320; ++x) m.outsideAllBlack = m.outsideAllBlack && row[x] == black;
        }
    }
    if (showsAGame(now.state)) check(figures, figuresFault(now.game), now.atMs);

    // A frame continues the same game only when the state is unchanged and the score is nonzero
    // and not lower, so a new game starting at 0 or any change of mode ends it.
    const bool sameGame = before.state == now.state && now.game.score >= before.game.score && now.game.score != 0;
    // A pause lasts from the multiple of 100 until at most one faller is in
    // play, whenever the program clears its flag.
    if (!sameGame) m.pauseHeld = false;
    // The flag is taken from the frame before, and pauseHeld stays set after the program clears
    // the flag, until at most one faller is in play.
    if (before.game.hundredPause != 0) m.pauseHeld = true;
    if (sameGame && m.pauseHeld && before.game.fallersInPlay >= 2) {
        check(hundredPause,
              now.game.fallersInPlay > before.game.fallersInPlay ? "a faller entered during the pause" : "", now.atMs);
    }
    if (now.game.fallersInPlay <= 1) m.pauseHeld = false;
    // A drop in misses passes only when it goes to 0 at a bonus score.
    if (sameGame && now.game.misses < before.game.misses) {
        check(bonus, now.game.misses == 0 && isBonusScore(now.game.score) ? "" : "misses went down outside the bonus",
              now.atMs);
    }

    // The flash starts with its first alarm, once the bonus is pending; it
    // presents its own frames until the bonus is settled.
    if (!inGame(now.state) || now.game.bonusPending == 0) m.bonusPendingSince.reset();
    if (inGame(now.state) && now.game.bonusPending != 0 && !m.bonusPendingSince) m.bonusPendingSince = now.atMs;
    // The picture is checked only once an alarm has sounded since the bonus became pending and
    // while markers remain.
    if (m.bonusPendingSince && now.game.misses > 0) {
        bool flashing = false;
        for (const SoundRequest& s : scriptSounds()) {
            flashing = flashing || (s.soundId == soundAlarm && s.atMs >= *m.bonusPendingSince && s.atMs <= now.atMs);
        }
        if (flashing) check(bonus, pictureFault(now.game.score), now.atMs);
    }

    if (inGame(now.state) && !inGame(before.state)) m.gameStart = now;
    // The ended game's variant comes from the frame before, which was still in the game.
    if (inGame(before.state) && !inGame(now.state)) {
        check(table, tableFault(m.gameStart, now, before.game), now.atMs);
    }
    if (inGame(before.state) && before.game.misses == 3 && now.state == ModeState::PostGame) {
        // The last three alarms, each after a frame of the final picture.
        std::vector<uint32_t> alarms;
        for (const SoundRequest& s : scriptSounds()) {
            if (s.soundId == soundAlarm && s.atMs <= now.atMs) alarms.push_back(s.atMs);
        }
        std::string fault;
        const size_t n = alarms.size();
        // Alarms must be 500 ms plus one frame apart and the hold must begin exactly 500 ms after
        // the last: with 5 ms frames, alarms at 1000, 1505 and 2010 and the hold at 2510.
        if (n < 3) {
            fault = "fewer than three alarms";
        } else if (alarms[n - 1] - alarms[n - 2] != 500 + m.frameMs ||
                   alarms[n - 2] - alarms[n - 3] != 500 + m.frameMs || now.atMs - alarms[n - 1] != 500) {
            fault = "alarms at " + std::to_string(alarms[n - 3]) + ", " + std::to_string(alarms[n - 2]) + ", " +
                    std::to_string(alarms[n - 1]);
        }
        check(gameOver, fault, now.atMs);
    }

    if (now.state == ModeState::PostGame && before.state != ModeState::PostGame) {
        m.holdFrom = now.atMs;
        m.holdVariant = now.game.variant;
    }
    if (before.state == ModeState::PostGame && now.state == ModeState::Attract) {
        const uint32_t held = now.atMs - m.holdFrom;
        std::string fault;
        // With 5 ms frames the hold may last from 10000 to 10005 ms; a variant fault replaces a
        // timing fault.
        if (held < 10000 || held > 10000 + m.frameMs) fault = "the hold lasted " + std::to_string(held) + " ms";
        if (now.game.variant != m.holdVariant) fault = "the demo after the hold plays the other variant";
        check(hold, fault, now.atMs);
    }
    m.previous = now;
}

void RuleChecker::atEnd(bool handedOver)
{
    // Without a hand-over there is no closing sequence to check, and the rule stays unapplied.
    if (!handedOver) return;
    RuleReport& closing = reports_[6];
    int alarmsAfter = 0;
    const uint32_t last = memory_->previous.atMs;
    // Counts alarms sounded less than 700 ms before the last frame.
    for (const SoundRequest& s : scriptSounds()) alarmsAfter += s.soundId == soundAlarm && s.atMs + 700 > last ? 1 : 0;
    std::string fault;
    if (memory_->outsideFrames != 2 || !memory_->outsideAllBlack) fault = "the closing frames are not two black ones";
    // A missing pair of alarms replaces a fault about the frames, so only one is reported.
    if (alarmsAfter < 2) fault = "no two closing alarms";
    check(closing, fault, last);
}
