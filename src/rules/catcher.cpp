// The catcher, the catch check and the demo autopilot that plays attract mode.
#include "audio/sound.h"
#include "platform/platform.h"
#include "rules/game.h"

namespace {

constexpr int32_t farAway = 20;

// Lane whose bounce point the nearest travelling faller will reach first, or
// noLane when every lane is equally urgent (nothing to follow, or a full tie).
int32_t autopilotTarget()
{
    int32_t d0 = farAway;
    int32_t d1 = farAway;
    int32_t d2 = farAway;
    for (const FallerSlot& slot : fallerSlots) {
        if (slot.active == 0 || slot.state != Travelling) continue;
        const int32_t p = slot.position;
        if (p <= 5) {
            if (5 - p < d0) d0 = 5 - p;
        } else if (p <= 13) {
            if (13 - p < d1) d1 = 13 - p;
        } else if (p <= 19) {
            if (19 - p < d2) d2 = 19 - p;
        }
    }
    if (d0 == d1 && d1 == d2) return noLane;
    // Smallest distance wins; ties go to the leftmost lane.
    if (d0 > d1) return d1 <= d2 ? 1 : 2;
    return d0 > d2 ? 2 : 0;
}

} // namespace

void moveCatcher(int32_t direction)
{
    GameState& g = gameState;
    segmentTable[catcherSegment(g.lane)].lit = 0;
    if (direction < 0 && g.lane > 0) --g.lane;
    if (direction > 0 && g.lane < laneCount - 1) ++g.lane;
    segmentTable[catcherSegment(g.lane)].lit = 1;
}

void checkCatches()
{
    const int32_t bouncePoint = bouncePointOfLane(gameState.lane);
    for (FallerSlot& slot : fallerSlots) {
        if (slot.active == 0 || slot.state != Travelling || slot.position != bouncePoint) continue;
        slot.state = Caught;
        playSound(soundBounce);
    }
}

void runAutopilotIfDue()
{
    // Paced by stepInterval even during a crash, so the catcher may run ahead of the 208 ms crash steps.
    const int32_t target = autopilotTarget();
    if (target == noLane || target == gameState.lane) return;
    // It moves one lane per frame once its time has come.
    const uint32_t due = gameState.lastStepTime + static_cast<uint32_t>(gameState.stepInterval);
    frameDueBy(due);
    if (ticksBetween(gameState.lastStepTime, ticks()) < gameState.stepInterval) return;
    moveCatcher(target > gameState.lane ? 1 : -1);
    if (autopilotTarget() != gameState.lane) frameDueBy(ticks());
}
