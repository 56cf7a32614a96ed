// The game rules: the timed step, spawning and difficulty, the catcher, the
// catch check and the demo autopilot. The rules never draw.
#pragma once

#include "rules/playfield.h"

#include <cstdint>

// Shows one frame of the clear-misses bonus flash (draw the playfield and
// the score, present). The app wires it up; the rules only call it.
extern void (*bonusFlashFrame)();

// What a call of runGameStep tells the frame loop.
enum class StepResult : int32_t {
    Continue = 0, // no step was due, or the game goes on after it
    GameOver = 3, // the third miss was counted in this call
};
constexpr int32_t missesToEndGame = 3;

// Milliseconds from one tick count to a later one, read as a signed number so
// that a wrapped counter still gives the right answer.
constexpr int32_t ticksBetween(uint32_t from, uint32_t to) { return static_cast<int32_t>(to - from); }

// One call per frame; takes a step when it is due.
StepResult runGameStep();

// The pace in force: the game's step interval, or the fixed crash pace
// while a miss is being played out.
int32_t stepIntervalNow();
void spawnFaller();
void updateDifficulty();
// The playfield model of a new game. The volume bar is not the rules' own:
// whoever starts a game hides it.
void resetGame(GameVariant variant);

void moveCatcher(int32_t direction); // -1 left, +1 right
void checkCatches();
// Attract mode: runs the autopilot when a step is due (at most one lane move).
void runAutopilotIfDue();
