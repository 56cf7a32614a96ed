// Drawing of frames: playfield, score digits, text and the volume bar. None
// of these flips; the caller presents the finished frame.
#pragma once

#include "rules/playfield.h"

#include <SDL.h>

#include <cstdint>

void drawPlayfield(const SegmentTable& segments);
void drawScore(SDL_Surface* target, int32_t value, int x, int y);
void drawText(SDL_Surface* target, const char* text, int x, int y);
// The bar of eight boxes for a master volume of `level` (0..128); the level
// belongs to the button readers, which call this while the bar shows.
void drawVolumeBar(int32_t level);

// The score field every frame uses.
constexpr int scoreX = 146;
constexpr int scoreY = 16;
