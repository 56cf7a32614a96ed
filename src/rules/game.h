// The game rules: the timed step, spawning and difficulty, the catcher, the
// catch check and the demo autopilot. The rules never draw.
#pragma once

#include "rules/playfield.h"

#include <cstdint>

// Shows one frame of the clear-misses bonus flash (draw the playfield and
// the score, present). The app wires it up; the rules only call it.
extern void (*bonusFlashFrame)();

// One call per frame; takes a step when it is due. 3 = the third miss ended
// the game, else 0.
int32_t runGameStep();
void spawnFaller();
void updateDifficulty();
void resetGame(GameVariant variant);

void moveCatcher(int32_t direction); // -1 left, +1 right
void checkCatches();
// Attract mode: runs the autopilot when a step is due (at most one lane move).
void runAutopilotIfDue();
