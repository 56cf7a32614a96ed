// A stand-in font strip for tests: every glyph cell is one solid block of
// its own colour (screen palette index code - 31), so a pixel of the screen
// tells which character, if any, was drawn there, whatever the real art is.
#pragma once

#include "gfx/images.h"
#include "platform/platform.h"

#include <SDL.h>

inline int blockColourOf(char c) { return static_cast<unsigned char>(c) - 31; }

inline SDL_Surface* createBlockFont()
{
    SDL_Surface* font = SDL_CreateRGBSurface(SDL_SWSURFACE, fontWidth, fontHeight, 8, 0, 0, 0, 0);
    if (font == nullptr || screenSurface == nullptr) return font;
    SDL_SetPalette(font, SDL_LOGPAL, screenSurface->format->palette->colors, 0, 256);
    for (char c = ' '; c <= 'Z'; ++c) {
        SDL_Rect cell = {static_cast<Sint16>(21 * (c - ' ')), 0, 21, 27};
        SDL_FillRect(font, &cell, static_cast<Uint32>(blockColourOf(c)));
    }
    return font;
}

// The screen's pixel in the middle of the character cell at x, y.
inline int cellColourAt(int x, int y)
{
    const auto* pixels = static_cast<const Uint8*>(screenSurface->pixels);
    return pixels[(y + 13) * screenSurface->pitch + x + 10];
}
