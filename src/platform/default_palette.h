// The library's default palette for 8-bit screens, for the two places that
// must set it themselves: the desktop's canvas and the web SDL layer's screen.
#pragma once

#include <SDL.h>

#include <array>

// 3 bits red, 3 green, 2 blue, each bit pattern repeated to fill 0-255.
// Every colour of the game is chosen against it, so the screen must carry
// exactly this one.
inline constexpr std::array<SDL_Color, 256> defaultPalette = [] {
    std::array<SDL_Color, 256> colours{};
    for (int i = 0; i < 256; ++i) {
        int r = i & 0xe0;
        r |= r >> 3 | r >> 6;
        int g = (i << 3) & 0xe0;
        g |= g >> 3 | g >> 6;
        int b = i & 0x3;
        b |= b << 2;
        b |= b << 4;
        colours[i] = {static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b), 0};
    }
    return colours;
}();
