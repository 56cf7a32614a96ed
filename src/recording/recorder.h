// Keeps the player's game in progress as a recording: how it began, every
// button reading, every frame's rest, and a checksum of every frame shown.
// It writes into fixed buffers, so a game's frames allocate nothing.
#pragma once

#include "platform/platform.h"
#include "recording/recording.h"

// The game about to begin: its variant and everything its start depends on
// (the clock, which seeds the generator, the step phase, the display style,
// the volume and the game reader's button memory) as they stand now.
void startGameRecording(GameVariant variant);
// One reading of the buttons in the game.
void recordButtons(ButtonSet held);
// Shows the frame composed on the screen, noting its checksum and how its
// rest ended; a plain presentFrame when no game is being recorded.
void presentRecordedFrame();
// The game is over: its recording, or false when none was being made or
// it outgrew its buffers.
bool finishGameRecording(Recording& recording);

// A checksum of the 320x240 picture, the same on every machine.
uint64_t frameHash(const SDL_Surface* surface);
