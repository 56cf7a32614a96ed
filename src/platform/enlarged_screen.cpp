#include "platform/enlarged_screen.h"

#include "assets/embedded.h"
#include "assets/layout.h"
#include "platform/default_palette.h"
#include "platform/platform.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int canvasWidth = screenWidth;
constexpr int canvasHeight = screenHeight;
constexpr int maxScale = 4;

SDL_Surface* canvas = nullptr;
SDL_Surface* window = nullptr;
int desktopWidth = 0;
int desktopHeight = 0;
int windowScale = 1;
bool fullscreen = false;
bool frameOnDisplay = false;
uint8_t shownPixels[canvasWidth * canvasHeight];
Uint32 pixelOfIndex[256];

// The canvas stands for the handheld's screen, with its palette.
void setDefaultPalette(SDL_Surface* surface)
{
    std::array<SDL_Color, 256> colours = defaultPalette;
    SDL_SetColors(surface, colours.data(), 0, static_cast<int>(colours.size()));
}

// [D30] The largest whole factor that leaves room for panels and window frames.
int fittingScale(int width, int height, bool full)
{
    const int usableW = full ? width : width * 9 / 10;
    const int usableH = full ? height : height * 85 / 100;
    int scale = maxScale;
    while (scale > 1 && (canvasWidth * scale > usableW || canvasHeight * scale > usableH)) --scale;
    return scale;
}

void setWindowIcon()
{
    // The title artwork, shrunk to 64 pixels wide, on a transparent square.
    constexpr int iconSize = 64;
    constexpr SDL_Rect title = titleArtwork;
    SDL_Surface* icon = SDL_CreateRGBSurface(SDL_SWSURFACE, iconSize, iconSize, 8, 0, 0, 0, 0);
    if (icon == nullptr) return;
    SDL_Color colours[256];
    readBmpPalette(sheetBmp, colours);
    SDL_SetColors(icon, colours, 0, 256);
    const Uint32 key = SDL_MapRGB(icon->format, keyColour.r, keyColour.g, keyColour.b);
    SDL_FillRect(icon, nullptr, key);
    const unsigned char* pixels = sheetBmp + bmpPixelOffset;
    const int iconH = title.h * iconSize / title.w;
    const int top = (iconSize - iconH) / 2;
    auto* out = static_cast<Uint8*>(icon->pixels);
    for (int y = 0; y < iconH; ++y) {
        for (int x = 0; x < iconSize; ++x) {
            const int sx = title.x + x * title.w / iconSize;
            const int sy = title.y + y * title.h / iconH;
            out[(top + y) * icon->pitch + x] = pixels[sy * sheetWidth + sx];
        }
    }
    // One bit per pixel, set where the icon is opaque.
    static Uint8 mask[iconSize * iconSize / 8];
    std::memset(mask, 0, sizeof mask);
    for (int y = 0; y < iconSize; ++y) {
        for (int x = 0; x < iconSize; ++x) {
            if (out[y * icon->pitch + x] != key)
                mask[y * (iconSize / 8) + x / 8] |= static_cast<Uint8>(0x80 >> (x % 8));
        }
    }
    SDL_WM_SetIcon(icon, mask);
    SDL_FreeSurface(icon);
}

bool setWindowMode(bool full)
{
    int width = canvasWidth * windowScale;
    int height = canvasHeight * windowScale;
    Uint32 flags = SDL_SWSURFACE;
    if (full && desktopWidth > 0) {
        width = desktopWidth;
        height = desktopHeight;
        flags |= SDL_FULLSCREEN;
    }
    // 32 bits whatever the display has: the library converts if it must, and
    // the scaler needs only one pixel size.
    SDL_Surface* mode = SDL_SetVideoMode(width, height, 32, flags);
    if (mode == nullptr) return false;
    window = mode;
    fullscreen = full;
    for (int i = 0; i < 256; ++i) {
        const SDL_Color c = canvas->format->palette->colors[i];
        pixelOfIndex[i] = SDL_MapRGB(window->format, c.r, c.g, c.b);
    }
    invalidateEnlargedFrame();
    return true;
}

// Enlarges rows first..last of the shown picture into the window.
void scaleRows(int first, int last, int scale, int left, int top)
{
    for (int y = first; y <= last; ++y) {
        auto* row =
            reinterpret_cast<Uint32*>(static_cast<uint8_t*>(window->pixels) + (top + y * scale) * window->pitch) + left;
        const uint8_t* in = shownPixels + y * canvasWidth;
        Uint32* out = row;
        for (int x = 0; x < canvasWidth; ++x) {
            const Uint32 p = pixelOfIndex[in[x]];
            for (int k = 0; k < scale; ++k) *out++ = p;
        }
        for (int k = 1; k < scale; ++k) {
            std::memcpy(reinterpret_cast<uint8_t*>(row) + k * window->pitch, row,
                        static_cast<size_t>(canvasWidth * scale) * sizeof(Uint32));
        }
    }
}

// The display's size before any mode is set; false when no video driver came
// up (no display), where the window calls would crash in classic SDL.
bool readDisplaySize()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (info != nullptr) {
        desktopWidth = info->current_w;
        desktopHeight = info->current_h;
    }
    return true;
}

// The canvas, and the first mode shown; null when either cannot be had.
SDL_Surface* openCanvas(bool full)
{
    canvas = SDL_CreateRGBSurface(SDL_SWSURFACE, canvasWidth, canvasHeight, 8, 0, 0, 0, 0);
    if (canvas == nullptr) return nullptr;
    setDefaultPalette(canvas);
    // The name a window list or task switcher shows, desktop and handheld.
    SDL_WM_SetCaption("Big Top Bounce", "Big Top Bounce");
    if (!setWindowMode(full)) {
        SDL_FreeSurface(canvas);
        canvas = nullptr;
        return nullptr;
    }
    return canvas;
}

} // namespace

SDL_Surface* openEnlargedWindow()
{
    if (!readDisplaySize()) return nullptr;
    windowScale = desktopWidth > 0 ? fittingScale(desktopWidth, desktopHeight, false) : 2;
    setWindowIcon();
    return openCanvas(false);
}

// [D40] A handheld's screen larger than the console's: the picture enlarged by
// the largest whole factor that fits, as the desktop's full screen does.
SDL_Surface* openEnlargedFullScreen()
{
    if (!readDisplaySize()) return nullptr;
    if (desktopWidth <= canvasWidth && desktopHeight <= canvasHeight) return nullptr;
    return openCanvas(true);
}

bool enlargedScreenOpen() { return canvas != nullptr; }

void invalidateEnlargedFrame() { frameOnDisplay = false; }

void showEnlargedFrame()
{
    if (window == nullptr || canvas == nullptr) return;
    // Only the rows that changed since the last frame shown are enlarged and
    // sent: a step moves a figure or two, and a still picture costs nothing.
    const auto* pixels = static_cast<const uint8_t*>(canvas->pixels);
    int first = 0;
    int last = canvasHeight - 1;
    if (frameOnDisplay) {
        first = canvasHeight;
        last = -1;
        for (int y = 0; y < canvasHeight; ++y) {
            if (std::memcmp(pixels + y * canvas->pitch, shownPixels + y * canvasWidth, canvasWidth) == 0) continue;
            if (first > y) first = y;
            last = y;
        }
        if (last < 0) return;
    }
    for (int y = first; y <= last; ++y) {
        std::memcpy(shownPixels + y * canvasWidth, pixels + y * canvas->pitch, canvasWidth);
    }

    int scale = windowScale;
    if (fullscreen) scale = fittingScale(window->w, window->h, true);
    const int left = (window->w - canvasWidth * scale) / 2;
    const int top = (window->h - canvasHeight * scale) / 2;
    if (SDL_MUSTLOCK(window) && SDL_LockSurface(window) != 0) return;
    if (!frameOnDisplay && (left > 0 || top > 0)) {
        // Black borders around the centred picture.
        std::memset(window->pixels, 0, static_cast<size_t>(window->pitch) * window->h);
    }
    scaleRows(first, last, scale, left, top);
    if (SDL_MUSTLOCK(window)) SDL_UnlockSurface(window);
    if (frameOnDisplay) {
        SDL_UpdateRect(window, left, top + first * scale, canvasWidth * scale, (last - first + 1) * scale);
    } else {
        SDL_UpdateRect(window, 0, 0, 0, 0);
    }
    frameOnDisplay = true;
}

void toggleEnlargedFullscreen()
{
    if (!setWindowMode(!fullscreen)) {
        std::fprintf(stderr, "bigtop: cannot switch the display mode: %s\n", SDL_GetError());
        setWindowMode(fullscreen);
    }
    showEnlargedFrame();
}

void closeEnlargedScreen()
{
    if (canvas != nullptr) SDL_FreeSurface(canvas);
    canvas = nullptr;
    window = nullptr;
}
