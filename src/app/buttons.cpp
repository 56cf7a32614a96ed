#include "app/buttons.h"

int32_t lastMenuButton = 8;
int32_t lastGameButton = 8;

int32_t readMenuButtons() { return CmdNone; }
int32_t readGameButtons() { return CmdNone; }
int32_t runAttractInput() { return readMenuButtons(); }
void updateVolumeBar(uint32_t) {}
