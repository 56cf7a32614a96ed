// The game step: called once per frame, it acts only when the step interval
// has passed, and then lets every faller whose acting phase has come do one
// thing.
#include "audio/sound.h"
#include "platform/platform.h"
#include "rules/game.h"
#include "rules/random.h"

#include <cstdlib>

void (*bonusFlashFrame)() = nullptr;

namespace {

// A crash is played out at the starting pace, however fast the game has become.
constexpr int32_t crashStepInterval = 208;
constexpr int bonusFlashCount = 8;
constexpr uint32_t bonusFlashHalfMs = 300;

void setLit(int segment, uint8_t lit) { segmentTable[segment].lit = lit; }

void setCrashFigures(int32_t lane, uint8_t lit)
{
    setLit(crashSegment(lane), lit);
    setLit(crashAnimLeftSegment(lane), lit);
    setLit(crashAnimRightSegment(lane), lit);
}

void showBonusFrame()
{
    if (bonusFlashFrame != nullptr) bonusFlashFrame();
}

void setFlashingMarkers(uint8_t lit)
{
    setLit(missMarkerSegment(1), lit);
    setLit(missMarkerSegment(2), lit && gameState.misses > 1 ? 1 : 0);
    setLit(missLabelSegment, lit);
}

// Blocks for eight dark/lit beats; marker 37 never takes part, as a third
// miss has already ended the game.
void playBonusFlash()
{
    for (int flash = 0; flash < bonusFlashCount; ++flash) {
        playSound(soundAlarm);
        setFlashingMarkers(0);
        showBonusFrame();
        delay(bonusFlashHalfMs);
        setFlashingMarkers(1);
        showBonusFrame();
        delay(bonusFlashHalfMs);
    }
    gameState.misses = 0;
    setFlashingMarkers(0);
}

// [D02] A caught faller bounces on while a crash freezes the travelling ones, so it
// can close up on the faller ahead; when both then move in one step, the lower
// slot would light the very position the higher one darkens as it leaves. The
// segment stays lit while any shown faller stands on it (the rules never read
// lit flags, so only the picture changes).
void leavePosition(const FallerSlot& mover)
{
    for (const FallerSlot& other : fallerSlots) {
        if (&other == &mover || other.active == 0 || other.position != mover.position) continue;
        if (other.state == Travelling || other.state == Held || other.state == Caught) return;
    }
    setLit(pathSegment(mover.position), 0);
}

bool startStretchOccupied()
{
    for (const FallerSlot& slot : fallerSlots) {
        if (slot.active == 0 || slot.state != Travelling) continue;
        const int32_t p = slot.position;
        if (p == 0 || p == 1 || p == 3 || p == 4) return true;
    }
    return false;
}

void enterIfAllowed(FallerSlot& slot)
{
    GameState& g = gameState;
    if (g.hundredPause != 0) {
        if (g.fallersInPlay > 1) return;
        g.hundredPause = 0;
        // [D01] Nobody in play can score, so the pause would be set again every frame and the game would freeze.
        if (g.fallersInPlay != 0) return;
    } else if (g.fallersInPlay >= g.fallerCap || (g.fallersInPlay != 0 && nextRandom() % 2 != 1)) {
        // At the cap nobody enters; otherwise the first one in is certain and
        // later ones enter on an odd draw.
        return;
    }
    setLit(pathSegment(slot.position), 1);
    ++g.fallersInPlay;
    if (slot.route == HighRoute) {
        playSound(soundTick);
        slot.state = Travelling;
    } else {
        slot.state = Held;
    }
}

void travel(FallerSlot& slot)
{
    GameState& g = gameState;
    if (slot.position == startClearPosition(slot.route)) {
        if (slot.route == HighRoute) {
            g.highStartBusy = 0;
        } else {
            g.lowStartBusy = 0;
        }
    }
    leavePosition(slot);
    const int32_t lane = laneOfBouncePoint(slot.position);
    if (lane != noLane) {
        // Still travelling on a bounce point at its turn: the catcher never came.
        playSound(soundAlarm);
        slot.state = Crashed;
        setCrashFigures(lane, 1);
        g.missSequence = 1;
        return;
    }
    if (slot.position == lastPathPosition) {
        --g.fallersInPlay;
        slot.active = 0;
        return;
    }
    playSound(soundTick);
    slot.position = nextPathPosition(slot.position, slot.route);
    setLit(pathSegment(slot.position), 1);
}

// Game over when this faller's miss was the third.
StepResult endCrash(FallerSlot& slot)
{
    GameState& g = gameState;
    const int32_t lane = laneOfBouncePoint(slot.position);
    if (lane != noLane) setCrashFigures(lane, 0);
    --g.fallersInPlay;
    slot.active = 0;
    setLit(missLabelSegment, 1);
    if (g.misses < missesToEndGame) setLit(missMarkerSegment(g.misses + 1), 1);
    ++g.misses;
    if (g.misses >= missesToEndGame) return StepResult::GameOver;
    g.missSequence = 0;
    return StepResult::Continue;
}

void bounceOn(FallerSlot& slot)
{
    playSound(soundTick);
    ++gameState.score;
    leavePosition(slot);
    ++slot.position;
    setLit(pathSegment(slot.position), 1);
    slot.state = Travelling;
}

StepResult actOnTurn(FallerSlot& slot)
{
    const bool frozen = gameState.missSequence != 0;
    switch (slot.state) {
    case Waiting:
        if (!frozen) enterIfAllowed(slot);
        break;
    case Travelling:
        if (!frozen) travel(slot);
        break;
    case Held:
        if (!startStretchOccupied()) {
            playSound(soundTick);
            slot.state = Travelling;
        }
        break;
    case Crashed:
        playSound(soundAlarm);
        slot.state = CrashEnding;
        break;
    case CrashEnding: return endCrash(slot);
    case Caught: bounceOn(slot); break;
    default: break;
    }
    return StepResult::Continue;
}

StepResult takeStep()
{
    GameState& g = gameState;
    g.phase = g.phase >= 2 ? 0 : g.phase + 1;

    if (g.bonusPending != 0) {
        // Nothing moves while the bonus waits for its phase-0 step.
        if (g.phase != 0) return StepResult::Continue;
        if (g.misses > 0) playBonusFlash();
        g.bonusPending = 0;
        return StepResult::Continue;
    }

    StepResult result = StepResult::Continue;
    for (FallerSlot& slot : fallerSlots) {
        if (slot.active == 0 || actingPhase(slot.position) != g.phase) continue;
        if (actOnTurn(slot) == StepResult::GameOver) result = StepResult::GameOver;
    }
    return result;
}

} // namespace

int32_t stepIntervalNow() { return gameState.missSequence != 0 ? crashStepInterval : gameState.stepInterval; }

StepResult runGameStep()
{
    GameState& g = gameState;
    const int32_t interval = stepIntervalNow();
    StepResult result = StepResult::Continue;
    if (ticksBetween(g.lastStepTime, ticks()) >= interval) result = takeStep();

    // The next step is due one interval after this one's work ended (a bonus flash included).
    const uint32_t now = ticks();
    if (ticksBetween(g.lastStepTime, now) >= interval) g.lastStepTime = now;
    frameDueBy(g.lastStepTime + static_cast<uint32_t>(stepIntervalNow()));
    return result;
}
