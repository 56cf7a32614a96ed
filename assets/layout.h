// Where things sit in the art files of assets/ (what tools/assetgen writes),
// for everything that reads them: the images, the overlay, the window icon.
#pragma once

#include <SDL.h>

// Both images are 8-bit BMP files: the 14-byte file header and the 40-byte
// info header, 256 palette entries of four bytes, then the pixels, top row
// first, one byte each, rows exactly as wide as the image.
constexpr int bmpPaletteOffset = 54;
constexpr int bmpPixelOffset = 1078;

constexpr int sheetWidth = 320;
constexpr int sheetHeight = 509;
constexpr int fontWidth = 1240;
constexpr int fontHeight = 27;

// The colour that lets the background show through, in both images.
constexpr SDL_Color keyColour = {255, 102, 255, 0};

// The title artwork on the sheet.
constexpr SDL_Rect titleArtwork = {0, 447, 156, 62};

// The palette of a BMP file of these (blue, green, red, reserved) as SDL's
// colours. Both images take the sheet's.
inline void readBmpPalette(const unsigned char* file, SDL_Color (&colours)[256])
{
    const unsigned char* entry = file + bmpPaletteOffset;
    for (SDL_Color& colour : colours) {
        colour = {entry[2], entry[1], entry[0], 0};
        entry += 4;
    }
}
