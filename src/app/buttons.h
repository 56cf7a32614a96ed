// The button readers and the master volume (volumeLevel and volumeBarStart
// are declared with the playfield model).
#pragma once

#include "platform/platform.h"
#include "rules/playfield.h"

#include <cstdint>

enum ButtonCommand : int32_t {
    CmdNone = 0,
    CmdLeave = 5,
    CmdGameA = 12,
    CmdGameB = 13,
    CmdToggleOverlay = 15,
};

extern int32_t lastMenuButton;
extern int32_t lastGameButton;

int32_t readMenuButtons();
int32_t readGameButtons();
// Attract mode's input: the menu reader, then the autopilot and the catch check.
int32_t runAttractInput();
void updateVolumeBar(uint32_t now);
