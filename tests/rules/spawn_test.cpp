/*
 * Checks spawnFaller and updateDifficulty. spawnFaller puts a waiting faller into the lowest free
 * slot at a route's start. updateDifficulty raises the faller cap, shortens the step interval,
 * schedules bonuses and sets the hundred pause as the score passes thresholds. Game A uses only
 * the high route and never draws a random number; Game B draws one per call below the cap to pick
 * a route. Scores are fed one point at a time, and also in two-point jumps from two fallers caught
 * together; each threshold must fire once, even when jumped, and keep its schedule.
 */
#include "rules/random.h"
#include "rules_test_support.h"

#include <cstdlib>
#include <vector>

using namespace rulesTest;

namespace {

// In these tests active is 0 or 1, so the sum counts occupied slots.
int activeSlots()
{
    int count = 0;
    for (const FallerSlot& slot : fallerSlots) count += slot.active;
    return count;
}

TEST(SpawnGameA, OneWaitingFallerAtATime)
{
    freshGame(GameA);
    gameState.fallerCap = 5;
    // Ten calls still give one faller: a waiting faller holds the high start, and waiting fallers
    // are not counted in fallersInPlay.
    for (int frame = 0; frame < 10; ++frame) spawnFaller();
    EXPECT_EQ(activeSlots(), 1);
    EXPECT_EQ(fallerSlots[0].position, 0);
    EXPECT_EQ(fallerSlots[0].route, HighRoute);
    EXPECT_EQ(fallerSlots[0].state, Waiting);
    EXPECT_EQ(gameState.highStartBusy, 1);
    EXPECT_EQ(gameState.fallersInPlay, 0);

    // It enters and moves on from position 1: the next one goes into slot 1.
    for (int step = 0; step < 4; ++step) {
        stepWhenDue();
        spawnFaller();
        EXPECT_EQ(activeSlots(), 1);
    }
    // With next phase 2 the phase counts 0, 1, 2 round, so steps 1, 4 and 7 are the phase-2 steps
    // acting on positions 0 to 4; only the seventh moves the faller from 1 onto 3.
    for (int step = 0; step < 3; ++step) stepWhenDue();
    ASSERT_EQ(fallerSlots[0].position, 3);
    // Position 3 lies past the high start, so a new faller may wait there again, in the lowest
    // free slot.
    spawnFaller();
    EXPECT_EQ(activeSlots(), 2);
    EXPECT_EQ(fallerSlots[1].state, Waiting);
    EXPECT_EQ(fallerSlots[1].position, 0);
}

TEST(SpawnGameA, NothingIsTakenAtTheCapOrWithoutAFreeSlot)
{
    freshGame(GameA);
    gameState.fallerCap = 2;
    gameState.fallersInPlay = 2;
    spawnFaller();
    EXPECT_EQ(activeSlots(), 0);
    EXPECT_EQ(gameState.highStartBusy, 0);

    gameState.fallersInPlay = 0;
    // With every slot active the spawn finds no free slot and leaves them all as they were.
    for (FallerSlot& slot : fallerSlots) slot = {1, 9, Travelling, HighRoute};
    spawnFaller();
    EXPECT_EQ(gameState.highStartBusy, 0);
    EXPECT_EQ(fallerSlots[0].position, 9);
}

TEST(SpawnGameB, TheDrawPicksTheRouteAndTheLowestFreeSlot)
{
    for (unsigned seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        seedRandom(seed);
        // The draw is made first with the same seed to learn the route: an odd draw means the low
        // route starting at 2, an even one the high route at 0.
        const bool low = nextRandom() % 2 == 1;
        freshGame(GameB);
        fallerSlots[0] = {1, 9, Travelling, HighRoute};
        // Reseeding makes the spawn's own draw the one just inspected.
        seedRandom(seed);
        spawnFaller();
        EXPECT_EQ(fallerSlots[1].active, 1);
        EXPECT_EQ(fallerSlots[1].route, low ? LowRoute : HighRoute);
        EXPECT_EQ(fallerSlots[1].position, low ? 2 : 0);
        EXPECT_EQ(gameState.lowStartBusy, low ? 1 : 0);
        EXPECT_EQ(gameState.highStartBusy, low ? 0 : 1);
    }
}

TEST(SpawnGameB, EachRouteWaitsAtItsOwnStart)
{
    freshGame(GameB);
    seedRandom(3);
    // Fifty calls stop at two fallers, because each start holds one waiting faller; with seed 3
    // the draws give both routes.
    for (int frame = 0; frame < 50; ++frame) spawnFaller();
    EXPECT_EQ(activeSlots(), 2);
    EXPECT_EQ(fallerSlots[0].route + fallerSlots[1].route, HighRoute + LowRoute);
    EXPECT_EQ(gameState.highStartBusy, 1);
    EXPECT_EQ(gameState.lowStartBusy, 1);
}

TEST(SpawnGameB, ADrawIsMadeInEveryCallBelowTheCap)
{
    struct Case {
        const char* name;
        int32_t inPlay, cap;
        int drawsPerCall;
    };
    const Case cases[] = {
        {"below the cap, both starts busy", 0, 1, 1},
        {"cap reached", 3, 3, 0},
    };
    constexpr int calls = 25;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seedRandom(42);
        // This is the generator state expected after the spawn calls: 25 draws below the cap, none
        // at it. Nothing is spawned in either case, since both starts are held.
        for (int i = 0; i < calls * c.drawsPerCall; ++i) nextRandom();
        const int expectedNext = nextRandom();

        freshGame(GameB);
        gameState.fallersInPlay = c.inPlay;
        gameState.fallerCap = c.cap;
        gameState.highStartBusy = 1;
        gameState.lowStartBusy = 1;
        seedRandom(42);
        for (int i = 0; i < calls; ++i) spawnFaller();
        EXPECT_EQ(nextRandom(), expectedNext);
        EXPECT_EQ(activeSlots(), 0);
    }
}

TEST(SpawnGameA, NeverDraws)
{
    freshGame(GameA);
    seedRandom(9);
    const int first = nextRandom();
    seedRandom(9);
    for (int i = 0; i < 5; ++i) spawnFaller();
    EXPECT_EQ(nextRandom(), first);
}

// The course of a game as the score climbs one point at a time.
TEST(DifficultyCourse, ThresholdsByScore)
{
    struct Case {
        int32_t score, cap, interval, bonusScore;
    };
    // The cap rises by one every 10 points to 6 at 50, then at 60, 100 and 140 to 9. From 140 the
    // interval falls by 12 every 100 points: 196 at 140, then down to 4 at 1740, where it stays.
    // Bonuses come at 200, 500, 1000, then every 500.
    const Case cases[] = {
        {0, 1, 208, 200},    {9, 1, 208, 200},    {10, 2, 208, 200},   {20, 3, 208, 200},    {30, 4, 208, 200},
        {40, 5, 208, 200},   {50, 6, 208, 200},   {59, 6, 208, 200},   {60, 7, 208, 200},    {99, 7, 208, 200},
        {100, 8, 208, 200},  {139, 8, 208, 200},  {140, 9, 196, 200},  {180, 9, 196, 200},   {199, 9, 196, 200},
        {200, 9, 196, 500},  {239, 9, 196, 500},  {240, 9, 184, 500},  {340, 9, 172, 500},   {440, 9, 160, 500},
        {500, 9, 160, 1000}, {540, 9, 148, 1000}, {999, 9, 100, 1000}, {1000, 9, 100, 1500}, {1500, 9, 40, 2000},
        {1640, 9, 16, 2000}, {1739, 9, 16, 2000}, {1740, 9, 4, 2000},  {1840, 9, 4, 2000},   {2000, 9, 4, 2500},
        {2500, 9, 4, 3000},  {5000, 9, 4, 5500},
    };
    freshGame(GameA);
    int32_t score = 0;
    for (const Case& c : cases) {
        for (; score <= c.score; ++score) {
            gameState.score = score;
            // Called every frame: a score that stays put must not count twice.
            updateDifficulty();
            updateDifficulty();
        }
        SCOPED_TRACE(c.score);
        EXPECT_EQ(gameState.fallerCap, c.cap);
        EXPECT_EQ(gameState.stepInterval, c.interval);
        EXPECT_EQ(gameState.bonusScore, c.bonusScore);
        EXPECT_EQ(gameState.bonusPending, 0); // no misses, no bonus
    }
    // After the cap stops at 9, its raise score still moves on by 40 (140, 180, ...) to 5020, the
    // first past 5000; the speed-up score moves by 100 from 140 to 5040.
    EXPECT_EQ(gameState.capRaiseScore, 5020);
    EXPECT_EQ(gameState.speedUpScore, 5040);
}

TEST(DifficultyBonus, PendingOnlyWithMissesShown)
{
    struct Case {
        int32_t bonusScore, score, misses;
        bool pending;
        int32_t nextBonusScore;
    };
    const Case cases[] = {
        {200, 200, 0, false, 500}, {200, 200, 1, true, 500},    {200, 200, 2, true, 500},
        {500, 500, 2, true, 1000}, {1000, 1000, 1, true, 1500}, {1000, 700, 2, false, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score * 10 + c.misses);
        freshGame(GameB);
        gameState.bonusScore = c.bonusScore;
        gameState.misses = c.misses;
        gameState.score = c.score;
        // Reaching the bonus score moves it on whether or not the bonus is paid; pending is set
        // only with at least one miss shown.
        updateDifficulty();
        EXPECT_EQ(gameState.bonusPending, c.pending ? 1 : 0);
        EXPECT_EQ(gameState.bonusScore, c.nextBonusScore);
    }
}

TEST(DifficultyHundredPause, SetOnEveryCallWhileTheScoreRestsOnAHundred)
{
    freshGame(GameA);
    updateDifficulty();
    EXPECT_EQ(gameState.hundredPause, 0); // not at a score of 0
    for (int32_t score : {100, 200, 300, 1700}) {
        SCOPED_TRACE(score);
        gameState.score = score;
        // Clearing the flag before each call shows that it is set again on every call while the
        // score stays on the hundred.
        gameState.hundredPause = 0;
        updateDifficulty();
        EXPECT_EQ(gameState.hundredPause, 1);
        gameState.hundredPause = 0;
        updateDifficulty();
        EXPECT_EQ(gameState.hundredPause, 1);
    }
    gameState.score = 101;
    gameState.hundredPause = 0;
    updateDifficulty();
    EXPECT_EQ(gameState.hundredPause, 0);
}

// Climbs to `score` one point at a time, as the frame loop sees a game.
void climbTo(int32_t score)
{
    // This starts at the current score, so that score is fed again; a repeated score must fire
    // nothing twice.
    for (int32_t s = gameState.score; s <= score; ++s) {
        gameState.score = s;
        updateDifficulty();
    }
}

// Two fallers caught together on one bounce point score two in one step: a
// threshold jumped over still fires, and the next one keeps the schedule.
TEST(DifficultyTwoPointStep, AJumpedThresholdStillFires)
{
    struct Case {
        int32_t from, misses;
        int32_t cap, interval, capRaiseScore, speedUpScore, bonusScore;
        bool bonus, pause;
    };
    // In the last case, 1739 to 1741 jumps 1740, the last speed-up to 4, and the next raise and
    // speed-up scores become 1780 and 1840.
    const Case cases[] = {
        {59, 0, 7, 208, 100, 140, 200, false, false}, // cap 7 at 60, the next raise at 100 (not 101)
        {99, 0, 8, 208, 140, 140, 200, false, true},  // cap 8 and the pause for 100
        {139, 0, 9, 196, 180, 240, 200, false, false},
        {199, 1, 9, 196, 220, 240, 500, true, true}, // 500, not 701, follows 200
        {499, 2, 9, 160, 540, 540, 1000, true, true},
        {1739, 1, 9, 4, 1780, 1840, 2000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        freshGame(GameB);
        climbTo(c.from);
        gameState.misses = c.misses;
        // The pause may have been set at a hundred on the way up; it is cleared so that only the
        // jump can set it.
        gameState.hundredPause = 0;
        gameState.score = c.from + 2;
        updateDifficulty();
        updateDifficulty(); // called every frame: nothing fires twice
        EXPECT_EQ(gameState.fallerCap, c.cap);
        EXPECT_EQ(gameState.stepInterval, c.interval);
        EXPECT_EQ(gameState.capRaiseScore, c.capRaiseScore);
        EXPECT_EQ(gameState.speedUpScore, c.speedUpScore);
        EXPECT_EQ(gameState.bonusScore, c.bonusScore);
        EXPECT_EQ(gameState.bonusPending, c.bonus ? 1 : 0);
        EXPECT_EQ(gameState.hundredPause, c.pause ? 1 : 0);

        // The pause is set again while the score rests there, and not after.
        gameState.hundredPause = 0;
        updateDifficulty();
        EXPECT_EQ(gameState.hundredPause, c.pause ? 1 : 0);
        gameState.score = c.from + 3;
        gameState.hundredPause = 0;
        updateDifficulty();
        EXPECT_EQ(gameState.hundredPause, 0);
    }
}

// The two-point step as play makes it: a caught faller bounces on while a
// crash freezes the one ahead, so both stand on one position, travel on
// together and are caught together on the next bounce point.
TEST(DifficultyTwoPointStep, ReachedByTwoFallersCaughtTogether)
{
    struct Case {
        int32_t before; // the score before the caught faller's own bounce
        int32_t interval, cap;
        bool bonus, pause;
    };
    const Case cases[] = {{138, 196, 9, false, false}, {198, 196, 9, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        // Next phase 1 makes the phases run 1, 2, 0, so step index 2 is the first in phase 0,
        // which acts on 13 to 18; there the caught faller on 13 scores its one point.
        freshGame(GameB, 1);
        climbTo(c.before);
        gameState.hundredPause = 0;
        moveCatcher(1);
        moveCatcher(1);
        placeFaller(0, 5, Travelling);  // crashes: the catcher waits in lane 2
        placeFaller(1, 14, Travelling); // frozen while the crash is played out
        placeFaller(2, 13, Caught);     // bounces on during it, onto 14
        std::vector<int32_t> gains;
        for (int step = 0; step < 23; ++step) {
            const int32_t score = gameState.score;
            checkCatches();
            // updateDifficulty runs before each step, so the two points of the last step are seen
            // only by the extra call after the loop.
            updateDifficulty();
            ASSERT_EQ(stepWhenDue(), StepResult::Continue);
            gains.push_back(gameState.score - score);
            if (step == 2) {
                EXPECT_EQ(fallerSlots[1].position, 14);
                EXPECT_EQ(fallerSlots[2].position, 14);
            }
        }
        std::vector<int32_t> expectedGains(23, 0);
        expectedGains[2] = 1;
        // Step 22 catches both fallers together on lane 2's bounce point 19, two points at once;
        // the first faller's crash is the one miss.
        expectedGains[22] = 2;
        EXPECT_EQ(gains, expectedGains);
        EXPECT_EQ(fallerSlots[1].position, 20);
        EXPECT_EQ(fallerSlots[2].position, 20);
        EXPECT_EQ(gameState.misses, 1);

        updateDifficulty(); // the next frame
        // 138 + 3 is 141, jumping the speed-up at 140; 198 + 3 is 201, jumping the bonus at 200
        // with a miss shown, and the pause for 200.
        EXPECT_EQ(gameState.score, c.before + 3);
        EXPECT_EQ(gameState.stepInterval, c.interval);
        EXPECT_EQ(gameState.fallerCap, c.cap);
        EXPECT_EQ(gameState.bonusPending, c.bonus ? 1 : 0);
        EXPECT_EQ(gameState.hundredPause, c.pause ? 1 : 0);
    }
}

TEST(DifficultyTwoPointStep, OnePointStepsAfterAJumpKeepTheSchedule)
{
    freshGame(GameA);
    climbTo(139);
    // This jumps 140 as in the two-point step; the later speed-ups must still fall at 240 and 340,
    // every 100 from 140.
    gameState.score = 141;
    updateDifficulty();
    struct Case {
        int32_t score, interval;
        bool pause;
    };
    const Case cases[] = {{239, 196, false}, {240, 184, false}, {300, 184, true}, {340, 172, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        climbTo(c.score - 1);
        // Clearing the pause just before the last point shows whether that point itself sets it;
        // of these, only 300 does.
        gameState.hundredPause = 0;
        climbTo(c.score);
        EXPECT_EQ(gameState.stepInterval, c.interval);
        EXPECT_EQ(gameState.hundredPause, c.pause ? 1 : 0);
    }
}

TEST(RulesReset, ANewGameStartsFromTheSameState)
{
    for (GameVariant variant : {GameA, GameB}) {
        SCOPED_TRACE(static_cast<int>(variant));
        // Each case starts from Game B, so resetting to Game A must also switch the variant label.
        freshGame(GameB);
        // Leave a played game behind.
        gameState = {57, 2, 2, 3, 6, 60, 140, 500, 100, 100, 1, 1, 1, 1, 1, 1, 1, GameB};
        clearSegments(segmentTable, 1);
        for (FallerSlot& slot : fallerSlots) slot = {1, 9, Travelling, HighRoute};
        // resetGame takes lastStepTime from the clock, so an unusual time shows that it is read
        // afresh.
        scriptSetTime(77777);

        resetGame(variant);
        const GameState& g = gameState;
        EXPECT_EQ(g.score, 0);
        EXPECT_EQ(g.misses, 0);
        EXPECT_EQ(g.lane, 0);
        EXPECT_EQ(g.fallersInPlay, 0);
        EXPECT_EQ(g.fallerCap, 1);
        EXPECT_EQ(g.capRaiseScore, 10);
        EXPECT_EQ(g.speedUpScore, 140);
        EXPECT_EQ(g.bonusScore, 200);
        EXPECT_EQ(g.hundredPauseScore, 0);
        EXPECT_EQ(g.stepInterval, 208);
        EXPECT_EQ(g.lastStepTime, 77777u);
        EXPECT_EQ(g.phase, 1); // carried over
        EXPECT_EQ(g.highStartBusy + g.lowStartBusy + g.missSequence + g.bonusPending + g.hundredPause, 0);
        EXPECT_EQ(g.variant, variant);
        EXPECT_EQ(activeSlots(), 0);
        const int label = variant == GameA ? gameALabelSegment : gameBLabelSegment;
        // After a reset only the lane 0 catcher and the variant's label are lit.
        EXPECT_EQ(litSegments(), (std::vector<int>{catcherSegment(0), label}));
    }
}

} // namespace
