/*
 * Drives the faller step engine with scripted time and checks where each faller stands after every
 * step, which path and crash segments are lit, what sounds play, and how score, misses and timing
 * change. Game state, fallerSlots and segmentTable are global, so each test starts with freshGame
 * and then places or spawns fallers and sets gameState fields by hand before stepping. playFrame
 * stands in for one frame of play: it moves the catcher, then calls checkCatches, then
 * stepWhenDue, in that order. Expectations come from the caughtJourney timetable and from reading
 * the lit flags back out of segmentTable.
 */
#include "rules/random.h"
#include "rules_test_support.h"

#include <cstdlib>

using namespace rulesTest;

namespace {

// Where a high-route faller entering at step 0 stands after each step, when
// it is caught at every bounce point; -1 = it has left the path.
struct Move {
    // Number of frames already played, counting from 0; the faller stands at position from the end
    // of this frame on.
    int step;
    // Path position, or -1 once the faller has left the path.
    int32_t position;
};
// Must stay in ascending step order, because expectedPositionAfter keeps the last entry whose step
// is not past the step asked for. The gap is 3 steps except into each bounce step (12 to 14, 35 to
// 37, 52 to 54).
constexpr Move caughtJourney[] = {
    {0, 0},   {3, 1},   {6, 3},   {9, 4},   {12, 5},  {14, 6},  {17, 7},  {20, 8},
    {23, 9},  {26, 10}, {29, 11}, {32, 12}, {35, 13}, {37, 14}, {40, 15}, {43, 16},
    {46, 17}, {49, 18}, {52, 19}, {54, 20}, {57, 21}, {60, 22}, {63, -1},
};
// Steps in which a caught faller leaves its bounce point; each one adds one point, so the score
// after a step is how many of these are not past it.
constexpr int bounceSteps[] = {14, 37, 54};

// Walks the whole timetable with no early exit, so the last match wins. Example: step 13 matches
// up to {12, 5} and gives 5; step 63 matches {63, -1}.
int32_t expectedPositionAfter(int step)
{
    int32_t position = -1;
    for (const Move& move : caughtJourney) {
        if (move.step <= step) position = move.position;
    }
    return position;
}

// True only for the steps listed in the timetable. The journey test uses this to expect a click.
bool isMoveStep(int step)
{
    for (const Move& move : caughtJourney) {
        if (move.step == step) return true;
    }
    return false;
}

// Segment ids come out in path order, so a test can compare them with an exact vector.
std::vector<int> litPathSegments()
{
    std::vector<int> lit;
    for (int p = 0; p < pathPositionCount; ++p) {
        if (segmentTable[pathSegment(p)].lit == 1) lit.push_back(pathSegment(p));
    }
    return lit;
}

// Crash figures are the segments from firstCrashSegment up to, but not including, firstMissMarker,
// returned in ascending order.
std::vector<int> litCrashFigures()
{
    std::vector<int> lit;
    for (int i = firstCrashSegment; i < firstMissMarker; ++i) {
        if (segmentTable[i].lit == 1) lit.push_back(i);
    }
    return lit;
}

// Moves the catcher one lane per moveCatcher call until gameState.lane equals the target.
void moveCatcherTo(int32_t lane)
{
    while (gameState.lane < lane) moveCatcher(1);
    while (gameState.lane > lane) moveCatcher(-1);
}

// One frame of play for the faller in slot 0: the catcher waits under the next
// bounce point ahead (or one lane beside it, for the lane it must miss), the
// catch check runs, then the step when it falls due.
StepResult playFrame(int32_t laneToMiss)
{
    // With slot 0 empty, the catcher is left where it is.
    if (fallerSlots[0].active == 1) {
        const int32_t p = fallerSlots[0].position;
        // Positions 0 to 5 map to lane 0, 6 to 13 to lane 1, and higher positions to lane 2. For
        // example, position 9 gives lane 1; the bounce points 5, 13 and 19 fall in lanes 0, 1 and
        // 2.
        int32_t lane = p <= 5 ? 0 : p <= 13 ? 1 : 2;
        // Steps one lane aside, wrapping through laneCount, so the lane being missed is never the
        // one chosen.
        if (lane == laneToMiss) lane = (lane + 1) % laneCount;
        moveCatcherTo(lane);
    }
    // The catch is checked before the step. A faller standing on a bounce point is therefore
    // Caught before the step in which it would act.
    checkCatches();
    return stepWhenDue();
}

TEST(StepJourney, CaughtAtEveryBouncePointFollowsTheTimetable)
{
    freshGame(GameA);
    spawnFaller();
    ASSERT_EQ(fallerSlots[0].state, Waiting);
    // Frames 0 to 63 cover the whole timetable, through to the faller leaving.
    for (int step = 0; step <= 63; ++step) {
        SCOPED_TRACE(step);
        // Sounds already in the log are skipped, so only this frame's sounds are compared.
        const size_t soundMark = scriptSounds().size();
        // noLane makes the catcher stand under every bounce point.
        ASSERT_EQ(playFrame(noLane), StepResult::Continue);

        const int32_t position = expectedPositionAfter(step);
        if (position < 0) {
            EXPECT_EQ(fallerSlots[0].active, 0);
            EXPECT_EQ(gameState.fallersInPlay, 0);
            EXPECT_TRUE(litPathSegments().empty());
        } else {
            ASSERT_EQ(fallerSlots[0].active, 1);
            EXPECT_EQ(fallerSlots[0].position, position);
            EXPECT_EQ(gameState.fallersInPlay, 1);
            EXPECT_EQ(litPathSegments(), std::vector<int>{pathSegment(position)});
            // In the frame before each bounce step, the faller rests on its bounce point with the
            // catch already recorded.
            const bool waitingToBounce = step == 13 || step == 36 || step == 53;
            EXPECT_EQ(fallerSlots[0].state, waitingToBounce ? Caught : Travelling);
        }

        int32_t score = 0;
        // Example: at step 40, both 14 and 37 are not past 40, so the score is 2.
        for (int bounce : bounceSteps) score += bounce <= step ? 1 : 0;
        EXPECT_EQ(gameState.score, score);

        // A click for every entry, move and bounce; a beep for each catch; leaving is silent.
        std::vector<int> heard;
        // Step 63 is listed in the timetable but is the silent leaving step.
        if (isMoveStep(step) && step != 63) heard = {soundTick};
        // Steps 13, 36 and 53 are not move steps. They hear only the catch beep.
        if (step == 13 || step == 36 || step == 53) heard = {soundBounce};
        EXPECT_EQ(soundsFrom(soundMark), heard);
    }
    // Once the faller has gone, its start is no longer marked busy.
    EXPECT_EQ(gameState.misses, 0);
    EXPECT_EQ(gameState.highStartBusy, 0);
}

// For each bounce point, the catcher stands one lane aside, so the faller arrives uncaught,
// crashes, and is counted only after six further crash steps.
TEST(StepJourney, MissedAtEachBouncePointPlaysTheSixStepCrash)
{
    struct Case {
        int32_t bouncePoint;
        int crashStep; // the faller's acting step on that bounce point
        int32_t scoreBefore;
        std::vector<int> crashFigures;
    };
    // scoreBefore counts the bounces made before this bounce point: 0, 1 and 2.
    const Case cases[] = {
        {5, 14, 0, {26, 29, 30}},
        {13, 37, 1, {27, 31, 32}},
        {19, 54, 2, {28, 33, 34}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bouncePoint);
        freshGame(GameA);
        // A fast game: the crash must still be played out at 208 ms a step.
        gameState.stepInterval = 40;
        spawnFaller();
        const int32_t laneToMiss = laneOfBouncePoint(c.bouncePoint);
        // The journey up to the bounce point is played fast. At stepInterval 40, the 14 steps to
        // point 5 end at gameStartMs + 560, as checked below.
        for (int step = 0; step < c.crashStep; ++step) ASSERT_EQ(playFrame(laneToMiss), StepResult::Continue);
        ASSERT_EQ(fallerSlots[0].position, c.bouncePoint);
        ASSERT_EQ(fallerSlots[0].state, Travelling);
        EXPECT_EQ(gameState.lastStepTime, gameStartMs + 40u * static_cast<uint32_t>(c.crashStep));

        size_t soundMark = scriptSounds().size();
        // The arrival frame turns the faller into a crash and sounds the alarm.
        ASSERT_EQ(playFrame(laneToMiss), StepResult::Continue);
        EXPECT_EQ(soundsFrom(soundMark), std::vector<int>{soundAlarm});
        EXPECT_EQ(fallerSlots[0].state, Crashed);
        EXPECT_EQ(fallerSlots[0].position, c.bouncePoint);
        EXPECT_TRUE(litPathSegments().empty());
        EXPECT_EQ(litCrashFigures(), c.crashFigures);
        // missSequence is 1 for as long as the crash is being played out.
        EXPECT_EQ(gameState.missSequence, 1);
        EXPECT_EQ(gameState.score, c.scoreBefore);

        // Six crash steps follow. Each must wait crashStepMs after the previous one, even though
        // stepInterval is 40.
        for (int after = 1; after <= 6; ++after) {
            SCOPED_TRACE(after);
            // One millisecond short of 208 nothing happens, however small stepInterval is.
            const int32_t phase = gameState.phase;
            scriptSetTime(gameState.lastStepTime + crashStepMs - 1);
            EXPECT_EQ(runGameStep(), StepResult::Continue);
            EXPECT_EQ(gameState.phase, phase);

            soundMark = scriptSounds().size();
            ASSERT_EQ(playFrame(laneToMiss), StepResult::Continue);
            if (after < 6) {
                // After crash steps 1 and 2 the state is Crashed; after 3 to 5 it is CrashEnding.
                // Step 3 sounds the alarm again. The sixth step frees the slot, which is checked
                // after the loop.
                EXPECT_EQ(fallerSlots[0].state, after < 3 ? Crashed : CrashEnding);
                EXPECT_EQ(litCrashFigures(), c.crashFigures);
                EXPECT_EQ(gameState.misses, 0);
                EXPECT_EQ(soundsFrom(soundMark), after == 3 ? std::vector<int>{soundAlarm} : std::vector<int>{});
            }
        }
        // The miss is counted only now. Miss marker segments are 34 + n, so after one miss marker
        // 35 is lit and marker 36 is not.
        EXPECT_EQ(fallerSlots[0].active, 0);
        EXPECT_EQ(gameState.fallersInPlay, 0);
        EXPECT_TRUE(litCrashFigures().empty());
        EXPECT_EQ(gameState.misses, 1);
        EXPECT_EQ(segmentTable[35].lit, 1);
        EXPECT_EQ(segmentTable[36].lit, 0);
        EXPECT_EQ(segmentTable[missLabelSegment].lit, 1);
        EXPECT_EQ(gameState.missSequence, 0);
        EXPECT_EQ(gameState.score, c.scoreBefore);
    }
}

// The catcher waits in lane 2 while each faller is placed at position 5, so every faller is
// missed. The third miss ends the game.
TEST(StepCrash, ThreeMissesFillTheMarkersAndEndTheGameOnce)
{
    freshGame(GameB, 1);
    moveCatcherTo(2);
    for (int32_t miss = 1; miss <= 3; ++miss) {
        SCOPED_TRACE(miss);
        placeFaller(0, 5, Travelling);
        std::vector<StepResult> results;
        while (fallerSlots[0].active == 1 && results.size() < 20) results.push_back(stepWhenDue());
        // Arrives at its turn (phase 1), crashes, and is counted six steps later.
        std::vector<StepResult> expected(7, StepResult::Continue);
        // Only the step that counts the third miss returns GameOver.
        if (miss == 3) expected.back() = StepResult::GameOver;
        while (expected.size() < results.size()) expected.insert(expected.begin(), StepResult::Continue);
        EXPECT_EQ(results, expected);
        EXPECT_EQ(gameState.misses, miss);
        // Marker n (segment 35, 36 or 37) is lit once at least n misses have been counted.
        for (int32_t n = 1; n <= 3; ++n) EXPECT_EQ(segmentTable[34 + n].lit, n <= miss ? 1 : 0) << n;
        EXPECT_EQ(segmentTable[missLabelSegment].lit, 1);
    }
    // missSequence stays at 1 after the game is over, and a further step returns Continue, so
    // GameOver is reported only once.
    EXPECT_EQ(gameState.missSequence, 1);
    EXPECT_EQ(stepWhenDue(), StepResult::Continue);
}

// While missSequence is 1, a travelling faller is frozen but a caught one still bounces on. After
// the freeze lifts, slot 0 steps onto 7 in the same step in which slot 1 leaves 7 for 8. Slot 1
// leaving must not unlight slot 0's segment.
TEST(StepCrash, ACaughtFallerThatClosesUpOnAFrozenOneStaysShown)
{
    freshGame(GameA, 1);
    gameState.missSequence = 1;
    placeFaller(0, 5, Caught);
    placeFaller(1, 7, Travelling);
    stepWhenDue(); // the caught one bounces on, the travelling one is frozen
    EXPECT_EQ(fallerSlots[0].position, 6);
    EXPECT_EQ(fallerSlots[1].position, 7);
    gameState.missSequence = 0;
    for (int step = 0; step < 3; ++step) stepWhenDue();
    // Slot 0 moves onto 7 before slot 1 leaves it: 7 must stay lit.
    EXPECT_EQ(fallerSlots[0].position, 7);
    EXPECT_EQ(fallerSlots[1].position, 8);
    EXPECT_EQ(litPathSegments(), (std::vector<int>{pathSegment(7), pathSegment(8)}));
}

// At the default interval, 207 ms after the last step is not due: phase, position, lastStepTime
// and sounds are unchanged. At 208 ms the step runs, and lastStepTime becomes the current time.
TEST(StepTiming, NothingHappensBeforeTheIntervalHasPassed)
{
    freshGame(GameA);
    placeFaller(0, 0, Travelling);
    scriptSetTime(gameStartMs + 207);
    EXPECT_EQ(runGameStep(), StepResult::Continue);
    EXPECT_EQ(gameState.phase, 1);
    EXPECT_EQ(fallerSlots[0].position, 0);
    EXPECT_EQ(gameState.lastStepTime, gameStartMs);
    EXPECT_TRUE(scriptSounds().empty());

    scriptSetTime(gameStartMs + 208);
    EXPECT_EQ(runGameStep(), StepResult::Continue);
    EXPECT_EQ(gameState.phase, 2);
    EXPECT_EQ(fallerSlots[0].position, 1);
    EXPECT_EQ(gameState.lastStepTime, gameStartMs + 208);
}

// The elapsed time is expected to be the 32-bit difference now minus lastStepTime, read as signed
// and compared with the interval. A negative difference never steps, and lastStepTime moves only
// when a step runs.
TEST(StepTiming, TickDifferencesAreSignedSoTheCounterMayWrap)
{
    struct Case {
        uint32_t lastStep, now;
        bool steps;
    };
    const Case cases[] = {
        {0xFFFFFF00u, 0x00000010u, true},  // 272 ms across the wrap
        {0xFFFFFFF0u, 0x00000010u, false}, // 32 ms across the wrap
        {5000u, 4000u, false},             // a last step "in the future"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastStep);
        freshGame(GameA);
        gameState.lastStepTime = c.lastStep;
        scriptSetTime(c.now);
        runGameStep();
        EXPECT_EQ(gameState.phase, c.steps ? 2 : 1);
        EXPECT_EQ(gameState.lastStepTime, c.steps ? c.now : c.lastStep);
    }
}

// stepsToEntry is 3 for nextPhase 0, 2 for nextPhase 1 and 1 for nextPhase 2. The faller must
// still be waiting, with path segment 0 dark, one step before that.
TEST(StepEntry, FirstFallerEntersAtTheFirstPhaseTwoStep)
{
    for (int32_t nextPhase = 0; nextPhase <= 2; ++nextPhase) {
        SCOPED_TRACE(nextPhase);
        freshGame(GameA, nextPhase);
        spawnFaller();
        const int stepsToEntry = nextPhase == 2 ? 1 : 3 - nextPhase;
        for (int step = 1; step < stepsToEntry; ++step) stepWhenDue();
        EXPECT_EQ(fallerSlots[0].state, Waiting);
        EXPECT_EQ(segmentTable[pathSegment(0)].lit, 0);
        stepWhenDue();
        EXPECT_EQ(fallerSlots[0].state, Travelling);
        EXPECT_EQ(segmentTable[pathSegment(0)].lit, 1);
        EXPECT_EQ(gameState.fallersInPlay, 1);
    }
}

// Reseeding after reading the first draw makes stepWhenDue draw the same value. The test expects
// an odd value to let the waiting faller in while another is in play; the cap of 3 is not reached.
TEST(StepEntry, WithOthersInPlayAnOddDrawLetsAFallerIn)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        seedRandom(seed);
        const bool odd = nextRandom() % 2 == 1;
        freshGame(GameA);
        gameState.fallerCap = 3;
        placeFaller(0, 8, Travelling);
        placeFaller(1, 0, Waiting);
        seedRandom(seed);
        stepWhenDue();
        EXPECT_EQ(fallerSlots[1].state, odd ? Travelling : Waiting);
        EXPECT_EQ(gameState.fallersInPlay, odd ? 2 : 1);
    }
}

// With two fallers in play and a cap of 2, nine steps go by without the waiting faller entering.
TEST(StepEntry, NoEntryAtTheCap)
{
    freshGame(GameA);
    gameState.fallerCap = 2;
    placeFaller(0, 8, Travelling);
    placeFaller(1, 14, Travelling);
    placeFaller(2, 0, Waiting);
    for (int step = 0; step < 9; ++step) stepWhenDue();
    EXPECT_EQ(fallerSlots[2].state, Waiting);
    EXPECT_EQ(gameState.fallersInPlay, 2);
}

// A low-route faller at position 2 enters straight into Held, lights its segment, counts as in
// play and makes no sound.
TEST(StepLowRoute, EntersSilentlyAndIsHeldWhileTheHighStartIsBusy)
{
    freshGame(GameB);
    placeFaller(0, 2, Waiting, LowRoute);
    stepWhenDue();
    EXPECT_EQ(fallerSlots[0].state, Held);
    EXPECT_EQ(segmentTable[pathSegment(2)].lit, 1);
    EXPECT_EQ(gameState.fallersInPlay, 1);
    EXPECT_TRUE(scriptSounds().empty());

    struct Case {
        int32_t highPosition;
        bool held;
    };
    // A high-route faller at positions 0 to 4 keeps the low-route faller held; at 5 or beyond it
    // lets it travel, still standing at 2.
    const Case cases[] = {{0, true}, {1, true}, {3, true}, {4, true}, {5, false}, {20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.highPosition);
        freshGame(GameB);
        placeFaller(0, 2, Held, LowRoute);
        // In the later slot, so the high-route faller has not yet moved when the low one looks.
        placeFaller(1, c.highPosition, Travelling);
        stepWhenDue();
        EXPECT_EQ(fallerSlots[0].state, c.held ? Held : Travelling);
        EXPECT_EQ(fallerSlots[0].position, 2);
    }
}

// The low-route faller jumps from 2 to 4 in one step and keeps lowStartBusy set while at 4. Three
// steps later it is at 5 with the flag cleared and only segment 5 lit.
TEST(StepLowRoute, TravelsTwoToFourAndFreesItsStartAtFour)
{
    freshGame(GameB);
    gameState.lowStartBusy = 1;
    placeFaller(0, 2, Travelling, LowRoute);
    stepWhenDue();
    EXPECT_EQ(fallerSlots[0].position, 4);
    EXPECT_EQ(gameState.lowStartBusy, 1);
    for (int step = 0; step < 3; ++step) stepWhenDue();
    EXPECT_EQ(fallerSlots[0].position, 5);
    EXPECT_EQ(gameState.lowStartBusy, 0);
    EXPECT_EQ(litPathSegments(), std::vector<int>{pathSegment(5)});
}

// During a crash (missSequence 1), the waiting faller stays out, the travelling one is frozen and
// the held low-route one stays held. The caught faller still advances from 19 to 20 and scores.
TEST(StepCrash, WhatStillRunsWhileACrashIsPlayedOut)
{
    freshGame(GameB);
    gameState.fallerCap = 5;
    gameState.missSequence = 1;
    placeFaller(0, 0, Waiting);
    placeFaller(1, 3, Travelling);
    placeFaller(2, 2, Held, LowRoute);
    placeFaller(3, 19, Caught);
    stepWhenDue();
    EXPECT_EQ(fallerSlots[0].state, Waiting);
    EXPECT_EQ(fallerSlots[1].position, 3);
    EXPECT_EQ(fallerSlots[2].state, Held); // a travelling faller at 3 still blocks it
    EXPECT_EQ(fallerSlots[3].position, 20);
    EXPECT_EQ(gameState.score, 1);

    // Moving the frozen faller away and unlighting segment 3 by hand lets the low-route faller
    // travel, while slot 1 stays frozen at 12.
    fallerSlots[1].position = 12;
    segmentTable[pathSegment(3)].lit = 0;
    for (int step = 0; step < 3; ++step) stepWhenDue();
    EXPECT_EQ(fallerSlots[2].state, Travelling);
    EXPECT_EQ(fallerSlots[2].position, 2);
    EXPECT_EQ(fallerSlots[1].position, 12);
}

// With hundredPause set, the waiting faller's turn clears the pause when fewer than two are in
// play. It enters at once only when none is in play.
TEST(StepHundredPause, AWaitingFallersTurnClearsItAsTheCountInPlayAllows)
{
    struct Case {
        const char* name;
        int inPlay;
        bool pauseAfter;
        bool entered;
    };
    const Case cases[] = {
        {"none in play: clears and enters at once", 0, false, true},
        {"one in play: clears, waits", 1, false, false},
        {"two in play: holds", 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGame(GameA);
        gameState.fallerCap = 5;
        gameState.hundredPause = 1;
        for (int i = 0; i < c.inPlay; ++i) placeFaller(1 + i, 8 + i, Travelling);
        placeFaller(0, 0, Waiting);
        stepWhenDue();
        EXPECT_EQ(gameState.hundredPause, c.pauseAfter ? 1 : 0);
        EXPECT_EQ(fallerSlots[0].state, c.entered ? Travelling : Waiting);
        EXPECT_EQ(gameState.fallersInPlay, c.inPlay + (c.entered ? 1 : 0));
    }
}

// With one in play, the pause is cleared. Slot 0 stays waiting, and the low-route faller in slot 1
// goes to Held only when the reseeded draw is odd.
TEST(StepHundredPause, WithOneInPlayTheSecondWaitingFallerMayEnter)
{
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        seedRandom(seed);
        const bool odd = nextRandom() % 2 == 1;
        freshGame(GameB);
        gameState.fallerCap = 5;
        gameState.hundredPause = 1;
        placeFaller(0, 0, Waiting);
        placeFaller(1, 2, Waiting, LowRoute);
        placeFaller(2, 8, Travelling);
        seedRandom(seed);
        stepWhenDue();
        EXPECT_EQ(gameState.hundredPause, 0);
        EXPECT_EQ(fallerSlots[0].state, Waiting);
        EXPECT_EQ(fallerSlots[1].state, odd ? Held : Waiting);
    }
}

// Starting from a score of 100, the demo frame loop runs at 1 ms a frame, for at most 40000
// frames, until two more points are scored without a miss. capRaiseScore and bonusScore are set
// well above 102.
TEST(StepHundredPause, GameAGoesOnPastAHundred)
{
    freshGame(GameA);
    gameState.score = 100;
    gameState.fallerCap = 8;
    gameState.capRaiseScore = 140;
    gameState.bonusScore = 500;
    // The full frame loop of a demo game, one millisecond a frame.
    for (int frame = 0; frame < 40000 && gameState.score < 102; ++frame) {
        runAutopilotIfDue();
        checkCatches();
        spawnFaller();
        updateDifficulty();
        runGameStep();
        scriptAdvance(1);
    }
    EXPECT_GE(gameState.score, 102);
    EXPECT_EQ(gameState.misses, 0);
}

// With bonusPending set, the flash starts in the third step, at phase 0, and nothing moves during
// it. It runs 16 frames, 300 ms apart, lit on odd frames, with 8 alarms. Example: 16 × 300 = 4800,
// so lastStepTime ends at start + 4800.
TEST(StepBonus, EightFlashesThenTheMissesAreCleared)
{
    for (int32_t misses = 1; misses <= 2; ++misses) {
        SCOPED_TRACE(misses);
        freshGame(GameA, 1);
        gameState.misses = misses;
        for (int32_t n = 1; n <= misses; ++n) segmentTable[missMarkerSegment(n)].lit = 1;
        segmentTable[missLabelSegment].lit = 1;
        gameState.bonusPending = 1;
        placeFaller(0, 0, Travelling);  // acts in phase 2
        placeFaller(1, 13, Travelling); // acts in phase 0

        // Phases 1 and 2 pass with everything standing still and no flash.
        stepWhenDue();
        stepWhenDue();
        EXPECT_EQ(fallerSlots[0].position, 0);
        EXPECT_TRUE(scriptSounds().empty());
        EXPECT_EQ(gameState.bonusPending, 1);

        struct Frame {
            uint32_t atMs;
            uint8_t m35, m36, m37, label;
        };
        // Static so that the capture-free lambda assigned to bonusFlashFrame can append to it.
        static std::vector<Frame> frames;
        frames.clear();
        bonusFlashFrame = [] {
            frames.push_back({ticks(), segmentTable[35].lit, segmentTable[36].lit, segmentTable[37].lit,
                              segmentTable[missLabelSegment].lit});
        };
        // The time at which the third step falls due.
        const uint32_t start = gameState.lastStepTime + 208;
        stepWhenDue();

        ASSERT_EQ(frames.size(), 16u);
        for (size_t i = 0; i < frames.size(); ++i) {
            SCOPED_TRACE(i);
            const uint8_t on = i % 2 == 1 ? 1 : 0;
            EXPECT_EQ(frames[i].atMs, start + 300 * i);
            EXPECT_EQ(frames[i].m35, on);
            EXPECT_EQ(frames[i].m36, misses > 1 ? on : 0);
            EXPECT_EQ(frames[i].m37, 0);
            EXPECT_EQ(frames[i].label, on);
        }
        EXPECT_EQ(soundsFrom(0), std::vector<int>(8, soundAlarm));
        EXPECT_EQ(gameState.misses, 0);
        EXPECT_EQ(gameState.bonusPending, 0);
        EXPECT_EQ(segmentTable[35].lit + segmentTable[36].lit + segmentTable[missLabelSegment].lit, 0);
        EXPECT_EQ(fallerSlots[1].position, 13);
        // The next step is due one interval after the flash ended.
        EXPECT_EQ(gameState.lastStepTime, start + 4800);
        bonusFlashFrame = nullptr;
    }
}

// With no misses, the pending flag clears in an ordinary 208 ms step, with no sound, and slot 0's
// faller stays at 13.
TEST(StepBonus, WithoutMissesThePendingFlagClearsQuietly)
{
    freshGame(GameA, 0);
    gameState.bonusPending = 1;
    placeFaller(0, 13, Travelling);
    stepWhenDue();
    EXPECT_EQ(gameState.bonusPending, 0);
    EXPECT_EQ(fallerSlots[0].position, 13);
    EXPECT_TRUE(scriptSounds().empty());
    EXPECT_EQ(gameState.lastStepTime, gameStartMs + 208);
}

} // namespace
