// The button readers and the master volume.
#pragma once

#include "platform/platform.h"

#include <cstdint>

// What a command reader hands the mode controller.
enum class ButtonCommand : uint8_t {
    CmdNone,          // nothing for the caller to do
    CmdLeave,         // Start: leave the program (menu reader) or end the game (game reader)
    CmdGameA,         // A: start Game A
    CmdGameB,         // B: start Game B
    CmdToggleOverlay, // X: show or hide the information overlay
};

// Edge memories of the two command readers: the button each last acted on,
// or noButton when its last call saw none of its buttons.
extern uint8_t lastMenuButton;
extern uint8_t lastGameButton;
// Set while a Start that the game reader saw is still held. The menu reader
// ignores that Start until it is let go: the press that ended a game must
// not also leave the program from the hold or attract mode.
extern bool startHeldFromGame;

// The master volume, 0..128 in steps of 16, and the tick count of the last
// volume press (0 = the bar is hidden).
extern int32_t volumeLevel;
extern uint32_t volumeBarStart;

ButtonCommand readMenuButtons();
ButtonCommand readGameButtons();
// The game reader on a reading already taken (a recorded game keeps it).
ButtonCommand actOnGameButtons(ButtonSet buttons);
// Attract mode's input: the menu reader, then the autopilot and the catch check.
ButtonCommand runAttractInput();
void updateVolumeBar(uint32_t now);
// At start-up, after the backgrounds are built: the display style and the
// volume the machine kept from the last visit, if any.
void restoreKeptSettings();
