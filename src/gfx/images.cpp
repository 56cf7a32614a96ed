#include "gfx/images.h"

#include "assets/embedded.h"
#include "platform/platform.h"

SDL_Surface* sheetSurface = nullptr;
SDL_Surface* fontSurface = nullptr;
void (*imageFailureWait)() = nullptr;

namespace {

SDL_Surface* createImageSurface(const unsigned char* file, int width, int height)
{
    // The pixel array is stored top row first with pitch = width, so the
    // surface can sit on the compiled-in bytes without a copy. SDL only ever
    // reads through it: these surfaces are blit sources, never targets.
    SDL_Surface* surface = SDL_CreateRGBSurfaceFrom(const_cast<unsigned char*>(file + bmpPixelOffset), width, height, 8,
                                                    width, 0, 0, 0, 0);
    if (surface == nullptr) {
        if (screenSurface != nullptr) {
            SDL_FillRect(screenSurface, nullptr, SDL_MapRGB(screenSurface->format, 0, 0, 0));
            presentFrame();
        }
        if (imageFailureWait != nullptr) imageFailureWait();
        return nullptr;
    }
    // Both images take the sheet's palette.
    SDL_Color colours[256];
    readBmpPalette(sheetBmp, colours);
    SDL_SetPalette(surface, SDL_LOGPAL | SDL_PHYSPAL, colours, 0, 256);
    SDL_SetColorKey(surface, SDL_SRCCOLORKEY, SDL_MapRGB(surface->format, keyColour.r, keyColour.g, keyColour.b));
    return surface;
}

} // namespace

SDL_Surface* createSheetSurface() { return createImageSurface(sheetBmp, sheetWidth, sheetHeight); }

SDL_Surface* createFontSurface() { return createImageSurface(fontBmp, fontWidth, fontHeight); }
