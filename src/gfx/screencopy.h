// Copies of the backgrounds, the sprite sheet and the font strip in the
// screen's own palette. A blit between different palettes makes SDL look up
// every pixel; these copies hold exactly the pixels such a blit gives, so a
// frame only copies bytes. Each copy remembers the image and the screen it
// was made for; whenever either differs, drawing falls back to SDL's
// translated blit, which shows the same picture.
#pragma once

#include "gfx/background.h"

#include <SDL.h>

constexpr int screenCopyWidth = 320;
constexpr int screenCopyHeight = 240;

// Made by buildBackground once the style's background is composed.
void makeBackgroundScreenCopy(DisplayStyle style, SDL_Surface* background);
// The copy of the style's background, 320x240 with pitch 320, or null.
const Uint8* backgroundScreenCopy(DisplayStyle style);
// Draws the rectangle `from` of `image` (sheetSurface or fontSurface) at x, y
// of `target` with the image's colour key and SDL's clipping, from the
// image's screen-palette copy, made at the first call. False when there is
// no copy for this image and target: the caller blits the image itself.
bool blitFromScreenCopy(SDL_Surface* image, const SDL_Rect& from, SDL_Surface* target, int x, int y);
// Makes the copies of sheetSurface and fontSurface for the screen now: start-up
// calls it once both exist, so that no frame has to (a copy needs a heap canvas).
void prepareImageScreenCopies();
// Forgets every copy.
void releaseScreenCopies();
