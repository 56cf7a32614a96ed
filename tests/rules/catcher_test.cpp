/*
 * Checks the catcher's rules on the scripted clock. moveCatcher shifts the lit catcher one lane
 * and stops at lanes 0 and 2. checkCatches turns a travelling faller on the current lane's bounce
 * point into a caught one with a bounce sound. runAutopilotIfDue picks a lane from the fallers in
 * the slots, but only when a step is due. Each test builds a board with freshGame and placeFaller,
 * then makes the frame's calls in order: catches are checked before the step that moves the
 * faller.
 */
#include "rules_test_support.h"

using namespace rulesTest;

namespace {

// Lanes whose catcher figure is lit; the tests expect exactly one, the current lane.
std::vector<int> litCatchers()
{
    std::vector<int> lit;
    for (int lane = 0; lane < laneCount; ++lane) {
        if (segmentTable[catcherSegment(lane)].lit == 1) lit.push_back(lane);
    }
    return lit;
}

TEST(CatcherMove, OneLaneAtATimeAndStopsAtTheEdges)
{
    struct Case {
        int32_t from, direction, to;
    };
    const Case cases[] = {{0, -1, 0}, {0, 1, 1}, {1, -1, 0}, {1, 1, 2}, {2, 1, 2}, {2, -1, 1}};
    for (const Case& c : cases) {
        // The trace number is from*10 + direction, so (1, -1) shows as 9 and (2, 1) as 21; all six
        // cases give distinct numbers.
        SCOPED_TRACE(c.from * 10 + c.direction);
        freshGame(GameA);
        while (gameState.lane < c.from) moveCatcher(1);
        moveCatcher(c.direction);
        EXPECT_EQ(gameState.lane, c.to);
        EXPECT_EQ(litCatchers(), std::vector<int>{c.to});
    }
}

TEST(CatcherCatch, OnlyATravellingFallerOnTheLanesBouncePoint)
{
    freshGame(GameA);
    moveCatcher(1);
    // With the catcher in lane 1 only 13 is its bounce point: 5 is lane 0's, 12 is no bounce point
    // and 19 is lane 2's.
    placeFaller(0, 5, Travelling);
    placeFaller(1, 12, Travelling);
    placeFaller(2, 13, Travelling);
    placeFaller(3, 19, Travelling);
    checkCatches();
    EXPECT_EQ(fallerSlots[0].state, Travelling);
    EXPECT_EQ(fallerSlots[1].state, Travelling);
    EXPECT_EQ(fallerSlots[2].state, Caught);
    EXPECT_EQ(fallerSlots[2].position, 13);
    EXPECT_EQ(segmentTable[pathSegment(13)].lit, 1);
    EXPECT_EQ(fallerSlots[3].state, Travelling);
    EXPECT_EQ(soundsFrom(0), std::vector<int>{soundBounce});

    // Caught once: later checks, or the catcher leaving, change nothing.
    checkCatches();
    // Lane 2 brings the faller on 19 under the catcher, so this check catches it and adds a second
    // bounce sound.
    moveCatcher(1);
    checkCatches();
    EXPECT_EQ(fallerSlots[2].state, Caught);
    EXPECT_EQ(fallerSlots[3].state, Caught);
    EXPECT_EQ(soundsFrom(0), (std::vector<int>{soundBounce, soundBounce}));
}

TEST(CatcherCatch, WorksWhileACrashIsPlayedOut)
{
    // Phase 1 acts on position 5, so the first step moves the caught faller; missSequence 1 stands
    // for a crash being played out, which makes stepWhenDue wait 208 ms.
    freshGame(GameA, 1);
    gameState.missSequence = 1;
    placeFaller(0, 5, Travelling);
    checkCatches();
    EXPECT_EQ(fallerSlots[0].state, Caught);
    stepWhenDue();
    EXPECT_EQ(fallerSlots[0].position, 6);
    EXPECT_EQ(gameState.score, 1);
}

TEST(CatcherCatch, AFallerCaughtInTheLastFrameBeforeItsTurnBounces)
{
    freshGame(GameA, 1);
    moveCatcher(1);
    placeFaller(0, 5, Travelling);
    // The catcher arrives just before the step, in the same frame.
    scriptSetTime(gameState.lastStepTime + 208);
    moveCatcher(-1);
    // Because the catch is checked before runGameStep in the same frame, the faller bounces to 6
    // and scores instead of starting a miss sequence.
    checkCatches();
    runGameStep();
    EXPECT_EQ(fallerSlots[0].position, 6);
    EXPECT_EQ(gameState.score, 1);
    EXPECT_EQ(gameState.missSequence, 0);
}

struct PlacedFaller {
    int32_t position;
    FallerState state;
};

TEST(AutopilotChoice, MovesOneLaneTowardsTheMostUrgentBouncePoint)
{
    struct Case {
        const char* name;
        int32_t lane;
        std::vector<PlacedFaller> fallers;
        int32_t laneAfter;
    };
    // Urgency is how far a travelling faller still has to go to a bounce point (5, 13 or 19): in
    // the second case 3 and 11 are both two short. Fallers past 19 or not travelling are ignored,
    // and a target two lanes off gets one lane per call.
    const Case cases[] = {
        {"nothing to follow", 1, {}, 1},
        {"3 and 11 tie: leftmost", 1, {{3, Travelling}, {11, Travelling}}, 0},
        {"3, 11 and 17 all tie", 1, {{3, Travelling}, {11, Travelling}, {17, Travelling}}, 1},
        {"already there", 0, {{4, Travelling}}, 0},
        {"lane 2 is nearest", 1, {{3, Travelling}, {18, Travelling}}, 2},
        {"lanes 1 and 2 tie: lane 1", 2, {{12, Travelling}, {18, Travelling}, {2, Travelling}}, 1},
        {"lanes 0 and 2 tie: lane 0", 1, {{4, Travelling}, {18, Travelling}, {6, Travelling}}, 0},
        {"nearest of a stretch counts", 0, {{6, Travelling}, {12, Travelling}, {17, Travelling}}, 1},
        {"past the last bounce point", 1, {{20, Travelling}, {21, Travelling}, {22, Travelling}}, 1},
        {"held at the low start", 1, {{2, Held}}, 1},
        {"travelling from the low start", 1, {{2, Travelling}}, 0},
        {"waiting, caught and crashed", 1, {{0, Waiting}, {5, Caught}, {19, Crashed}, {13, CrashEnding}}, 1},
        {"target two lanes away", 0, {{18, Travelling}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGame(GameB);
        while (gameState.lane < c.lane) moveCatcher(1);
        int slot = 0;
        for (const PlacedFaller& f : c.fallers) placeFaller(slot++, f.position, f.state);
        // lastStepTime + 208 makes a step due at Game B's starting interval; without a due step
        // the autopilot does nothing.
        scriptSetTime(gameState.lastStepTime + 208);
        runAutopilotIfDue();
        EXPECT_EQ(gameState.lane, c.laneAfter);
        EXPECT_EQ(litCatchers(), std::vector<int>{c.laneAfter});
    }
}

TEST(AutopilotTiming, RunsOnlyWhenAStepIsDue)
{
    freshGame(GameA);
    placeFaller(0, 18, Travelling);
    scriptSetTime(gameStartMs + 207);
    runAutopilotIfDue();
    EXPECT_EQ(gameState.lane, 0);

    // Two lanes away: one lane per step.
    scriptSetTime(gameStartMs + 208);
    runAutopilotIfDue();
    EXPECT_EQ(gameState.lane, 1);
    // The step moves lastStepTime to now, so the next move waits another 208 ms: 100 is too soon,
    // 100 + 108 is enough.
    stepWhenDue();
    scriptAdvance(100);
    runAutopilotIfDue();
    EXPECT_EQ(gameState.lane, 1);
    scriptAdvance(108);
    runAutopilotIfDue();
    EXPECT_EQ(gameState.lane, 2);
}

TEST(AutopilotTiming, DuringACrashItKeepsToStepIntervalAndMayMoveInEveryFrame)
{
    freshGame(GameA);
    gameState.stepInterval = 40;
    gameState.missSequence = 1;
    placeFaller(0, 18, Travelling);
    scriptSetTime(gameStartMs + 40);
    runAutopilotIfDue();
    EXPECT_EQ(gameState.lane, 1);
    EXPECT_EQ(runGameStep(), StepResult::Continue); // no step before 208 ms
    // No step was taken, so lastStepTime is unchanged and the autopilot is still due one
    // millisecond later.
    scriptAdvance(1);
    runAutopilotIfDue();
    EXPECT_EQ(gameState.lane, 2);
}

} // namespace
