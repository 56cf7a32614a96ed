/*
 * Gives each rules function a body that does nothing, and runGameStep always returns 0.
 */
#include "rules/game.h"

void (*bonusFlashFrame)() = nullptr;

int32_t runGameStep() { return 0; }
void spawnFaller() {}
void updateDifficulty() {}
void resetGame(GameVariant) {}
void moveCatcher(int32_t) {}
void checkCatches() {}
void runAutopilotIfDue() {}
