// The sprite sheet and the font strip as palettised surfaces over the
// compiled-in pixel arrays.
#pragma once

#include <SDL.h>

constexpr int sheetWidth = 320;
constexpr int sheetHeight = 509;
constexpr int fontWidth = 1240;
constexpr int fontHeight = 27;
constexpr int bmpPaletteOffset = 54;
constexpr int bmpPixelOffset = 1078;

// The colour that lets the background show through, in both images.
constexpr SDL_Color keyColour = {255, 102, 255, 0};

extern SDL_Surface* sheetSurface;
extern SDL_Surface* fontSurface;

// Called by the create functions after their black failure screen; start-up
// points it at its wait for a press.
extern void (*imageFailureWait)();

SDL_Surface* createSheetSurface();
SDL_Surface* createFontSurface();
