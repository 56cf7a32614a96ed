// Keeping a game supplied and making it harder: the spawner, the score
// thresholds and the new-game reset.
#include "platform/platform.h"
#include "rules/game.h"
#include "rules/random.h"

#include <cstdlib>

namespace {

constexpr int32_t startingStepInterval = 208;
constexpr int32_t stepIntervalCut = 12;
constexpr int32_t maxFallerCap = 9;

} // namespace

void spawnFaller()
{
    GameState& g = gameState;
    if (g.fallersInPlay >= g.fallerCap) return;
    // Game B draws in every call that gets this far, busy start or not, so the
    // random sequence does not depend on what is waiting.
    FallerRoute route = HighRoute;
    if (g.variant != GameA) route = nextRandom() % 2 == 0 ? HighRoute : LowRoute;
    uint8_t& busy = route == HighRoute ? g.highStartBusy : g.lowStartBusy;
    if (busy != 0) return;
    for (FallerSlot& slot : fallerSlots) {
        if (slot.active != 0) continue;
        slot = {1, startPosition(route), Waiting, route};
        busy = 1;
        return;
    }
}

void updateDifficulty()
{
    GameState& g = gameState;
    // [D03] Two fallers caught together on one bounce point score two in one step,
    // so a threshold fires once the score has reached or passed it, and the
    // next one follows from the threshold: one point at a time, that is the
    // very same course.
    if (g.score >= g.speedUpScore) {
        if (g.stepInterval > stepIntervalCut) g.stepInterval -= stepIntervalCut;
        g.speedUpScore += 100;
    }
    if (g.score >= g.capRaiseScore) {
        g.capRaiseScore += g.capRaiseScore <= 59 ? 10 : 40;
        if (g.fallerCap < maxFallerCap) ++g.fallerCap;
    }
    if (g.score <= 0) return;
    if (g.score >= g.bonusScore) {
        g.bonusScore = g.bonusScore == 200 ? 500 : g.bonusScore + 500;
        if (g.misses != 0) g.bonusPending = 1;
    }
    // Set again on every call while the score rests where it reached or
    // passed a hundred; a waiting faller's turn clears it.
    if (g.score / 100 > g.hundredPauseScore / 100) g.hundredPauseScore = g.score;
    if (g.score == g.hundredPauseScore) g.hundredPause = 1;
}

void resetGame(GameVariant variant)
{
    GameState& g = gameState;
    g.score = 0;
    g.misses = 0;
    g.fallersInPlay = 0;
    g.fallerCap = 1;
    g.highStartBusy = 0;
    g.lowStartBusy = 0;
    clearSegments(segmentTable, 0);
    clearFallerSlots();
    g.lane = 0;
    g.stepInterval = startingStepInterval;
    segmentTable[catcherSegment(0)].lit = 1;
    g.capRaiseScore = 10;
    g.lastStepTime = ticks();
    g.hundredPause = 0;
    g.missSequence = 0;
    g.bonusPending = 0;
    g.variant = variant;
    segmentTable[variant == GameA ? gameALabelSegment : gameBLabelSegment].lit = 1;
    g.speedUpScore = 140;
    g.bonusScore = 200;
    g.hundredPauseScore = 0;
    // phase carries on from the last game, so the first entry may come at step 1, 2 or 3.
}
