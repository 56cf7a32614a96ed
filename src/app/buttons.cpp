#include "app/buttons.h"

int32_t lastMenuButton = 8;
int32_t lastGameButton = 8;

uint8_t firstPressedButton()
{
    const ButtonSet held = readButtons();
    for (uint8_t i = 0; i < buttonCount; ++i) {
        if (held & buttonBit(i)) return i;
    }
    return noButton;
}
int32_t readMenuButtons() { return CmdNone; }
int32_t readGameButtons() { return CmdNone; }
int32_t runAttractInput() { return readMenuButtons(); }
void updateVolumeBar(uint32_t) {}
