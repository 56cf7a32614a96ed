// The mode controller: attract mode, games, the post-game hold.
#pragma once

#include "rules/playfield.h"

#include <cstdint>

// The controller's state. The replays and the page's probe print these
// numbers; nothing computes with them.
enum class ModeState : int32_t {
    EnterAttract = 1,
    Attract = 2,
    EnterPostGame = 3,
    PostGame = 4,
    Leave = 5,
    PlayGameA = 12,
    PlayGameB = 13,
};

// The controller's variables, alive for one call of runModeController.
struct ModeController {
    ModeState state;
    GameVariant demoVariant;
    int32_t heldScore;
    int32_t savedVolume;
    int32_t overlayPage;
    int32_t overlayVisible;
    uint32_t modeTimer;
    // Set while the sound is muted by attract mode and no player's game has
    // started since: a re-entry must not overwrite the remembered level.
    bool mutedByAttract;
};

// Told the controller's variables when it starts and null when it ends. The
// game does nothing here (mode_note_none.cpp); the test build's definition
// keeps the pointer, so the tests can watch the running controller.
void noteModeController(const ModeController* mode);

// How a player's game ended.
enum class GameEnd : int32_t {
    ThirdMiss = 3,
    StartPressed = 5,
};

// Runs until the player asks to leave; returns the state it ends in, Leave.
ModeState runModeController(GameVariant firstDemoVariant);
// One player's game, its game-over sequence included.
GameEnd playGame(GameVariant variant);
