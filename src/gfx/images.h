// The sprite sheet and the font strip as palettised surfaces over the
// compiled-in pixel arrays.
#pragma once

#include "assets/layout.h"

#include <SDL.h>

extern SDL_Surface* sheetSurface;
extern SDL_Surface* fontSurface;

// Called by the create functions after their black failure screen; start-up
// points it at its wait for a press.
extern void (*imageFailureWait)();

SDL_Surface* createSheetSurface();
SDL_Surface* createFontSurface();
