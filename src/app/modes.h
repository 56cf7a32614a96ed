// The mode controller: attract mode, games, the post-game hold.
#pragma once

#include "rules/playfield.h"

#include <cstdint>

enum ModeState : int32_t {
    EnterAttract = 1,
    Attract = 2,
    EnterPostGame = 3,
    PostGame = 4,
    Leave = 5,
    PlayGameA = 12,
    PlayGameB = 13,
};

// Runs until the player asks to leave; returns 5.
int32_t runModeController(GameVariant firstDemoVariant);
// One player's game; 3 when the third miss ended it, 5 when Start did.
int32_t playGame(GameVariant variant);
