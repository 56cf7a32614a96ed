// Reads the volume bar off the screen as the colour style draws it.
#pragma once

#include <SDL.h>

// -1 when the eight boxes are not there, else the number of solid boxes:
// box k is a white 6x6 frame at 139 + 7k, 226 around a 4x4 centre that is
// white when the box is solid and black when it is hollow, solid ones first.
inline int barBoxesShown(const SDL_Surface* screen)
{
    const auto at = [screen](int x, int y) { return static_cast<const Uint8*>(screen->pixels)[y * screen->pitch + x]; };
    const auto white = static_cast<Uint8>(SDL_MapRGB(screen->format, 255, 255, 255));
    const auto black = static_cast<Uint8>(SDL_MapRGB(screen->format, 0, 0, 0));
    int solid = 0;
    for (int k = 0; k < 8; ++k) {
        const int left = 139 + 7 * k;
        for (int i = 0; i < 6; ++i) {
            const bool frame = at(left + i, 226) == white && at(left + i, 231) == white && at(left, 226 + i) == white &&
                               at(left + 5, 226 + i) == white;
            if (!frame) return -1;
        }
        bool allWhite = true;
        bool allBlack = true;
        for (int y = 227; y < 231; ++y) {
            for (int x = left + 1; x < left + 5; ++x) {
                allWhite = allWhite && at(x, y) == white;
                allBlack = allBlack && at(x, y) == black;
            }
        }
        if (allWhite == allBlack || (allWhite && solid != k)) return -1;
        solid += allWhite ? 1 : 0;
    }
    return solid;
}
