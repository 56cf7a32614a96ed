// Drawing of frames: playfield, score digits, text and the volume bar. None
// of these flips; the caller presents the finished frame.
#pragma once

#include "rules/playfield.h"

#include <SDL.h>

#include <cstdint>

void drawPlayfield(const SegmentTable& segments);
void drawScore(SDL_Surface* target, int32_t value, int x, int y);
void drawText(SDL_Surface* target, const char* text, int x, int y);
void drawVolumeBar();

// The score field every frame uses.
constexpr int scoreX = 146;
constexpr int scoreY = 16;
