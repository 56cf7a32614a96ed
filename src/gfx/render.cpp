#include "gfx/render.h"

#include "gfx/background.h"
#include "gfx/images.h"
#include "gfx/screencopy.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int digitWidth = 22;
constexpr int digitHeight = 26;
constexpr int digitRow = 170; // mono half, used in both styles
constexpr int scoreFieldDigits = 4;

constexpr int glyphWidth = 21;
constexpr int glyphHeight = 27;
constexpr int glyphStep = 22;
constexpr int firstGlyph = 32; // space
constexpr int lastGlyph = 90;  // Z

constexpr int volumeBoxCount = 8;
constexpr int volumeBoxX = 139;
constexpr int volumeBoxY = 226;
constexpr int volumeBoxStep = 7;
constexpr int volumeBoxSize = 6;
constexpr int volumeLevelsPerBox = 16;

// The order in which lit segments are laid over each other: later groups
// cover earlier ones (a faller over the catcher, impact marks over the crash).
struct SegmentRange {
    int first;
    int last;
};
constexpr SegmentRange drawOrder[] = {
    {firstMissMarker, firstMissMarker + 2},
    {firstCatcherSegment, firstCatcherSegment + 2},
    {firstPathSegment, firstPathSegment + pathPositionCount - 1},
    {firstCrashSegment, firstCrashSegment + 2},
    {firstCrashAnimSegment, firstCrashAnimSegment + 5},
    {missLabelSegment, gameBLabelSegment},
};

// A keyed blit from the sheet or the font; the screen-palette copy gives the
// same pixels as SDL's translating blit without looking each one up.
void blitImage(SDL_Surface* image, const SDL_Rect& source, SDL_Surface* target, int x, int y)
{
    if (blitFromScreenCopy(image, source, target, x, y)) return;
    SDL_Rect from = source;
    SDL_Rect to = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    SDL_BlitSurface(image, &from, target, &to);
}

void blitCell(SDL_Surface* image, int sourceX, int sourceY, int width, int height, SDL_Surface* target, int x, int y)
{
    const SDL_Rect from = {static_cast<Sint16>(sourceX), static_cast<Sint16>(sourceY), static_cast<Uint16>(width),
                           static_cast<Uint16>(height)};
    blitImage(image, from, target, x, y);
}

void drawBackground()
{
    const Uint8* copy = backgroundScreenCopy(displayStyle);
    SDL_Surface* screen = screenSurface;
    if (copy != nullptr && screen->format->BytesPerPixel == 1 && screen->w == screenCopyWidth &&
        screen->h == screenCopyHeight && SDL_LockSurface(screen) == 0) {
        auto* pixels = static_cast<Uint8*>(screen->pixels);
        if (screen->pitch == screenCopyWidth) {
            std::memcpy(pixels, copy, screenCopyWidth * screenCopyHeight);
        } else {
            for (int y = 0; y < screenCopyHeight; ++y) {
                std::memcpy(pixels + y * screen->pitch, copy + y * screenCopyWidth, screenCopyWidth);
            }
        }
        SDL_UnlockSurface(screen);
        return;
    }
    // No copy for this background and screen: the translated blit gives the same picture, only slower.
    SDL_Surface* background = displayStyle != Mono ? colourBackground : monoBackground;
    SDL_Rect origin = {0, 0, 0, 0};
    SDL_BlitSurface(background, nullptr, screen, &origin);
}

} // namespace

void drawPlayfield(const SegmentTable& segments)
{
    if (screenSurface == nullptr) return;
    drawBackground();
    for (const SegmentRange& range : drawOrder) {
        for (int i = range.first; i <= range.last; ++i) {
            const DisplaySegment& segment = segments[i];
            if (segment.lit != 1) continue;
            blitImage(sheetSurface, segment.sourceRect, screenSurface, segment.screenRect.x, segment.screenRect.y);
        }
    }
}

void drawScore(SDL_Surface* target, int32_t value, int x, int y)
{
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    // Right-aligned in a four-digit field; longer numbers grow to the right.
    if (length < scoreFieldDigits) x += digitWidth * (scoreFieldDigits - length);
    for (int i = 0; i < length; ++i) {
        const int digit = text[i] - '0';
        if (digit < 0 || digit > 9) continue;
        blitCell(sheetSurface, digitWidth * digit, digitRow, digitWidth, digitHeight, target, x + digitWidth * i, y);
    }
}

void drawText(SDL_Surface* target, const char* text, int x, int y)
{
    if (fontSurface == nullptr || text == nullptr) return;
    for (int i = 0; text[i] != '\0'; ++i) {
        // A character without a glyph draws nothing but still takes its place.
        const int code = static_cast<unsigned char>(text[i]);
        if (code < firstGlyph || code > lastGlyph) continue;
        blitCell(fontSurface, glyphWidth * (code - firstGlyph), 0, glyphWidth, glyphHeight, target, x + glyphStep * i,
                 y);
    }
}

void drawVolumeBar(int32_t level)
{
    if (screenSurface == nullptr) return;
    // Colour: white frames round black centres, a full box solid white.
    // [D20] Mono: on the pale window white would vanish, so a full box is solid ink
    // and an empty one an ink frame round a pale centre.
    const bool mono = displayStyle == Mono;
    const Uint32 white = SDL_MapRGB(screenSurface->format, 255, 255, 255);
    const Uint32 black = SDL_MapRGB(screenSurface->format, 0, 0, 0);
    const Uint32 pale = SDL_MapRGB(screenSurface->format, 204, 204, 255);
    const Uint32 frame = mono ? black : white;
    const Uint32 hollow = mono ? pale : black;
    const Uint32 full = mono ? black : white;
    for (int k = 0; k < volumeBoxCount; ++k) {
        const auto x = static_cast<Sint16>(volumeBoxX + volumeBoxStep * k);
        SDL_Rect outline = {x, volumeBoxY, volumeBoxSize, volumeBoxSize};
        SDL_Rect centre = {static_cast<Sint16>(x + 1), volumeBoxY + 1, volumeBoxSize - 2, volumeBoxSize - 2};
        SDL_FillRect(screenSurface, &outline, frame);
        SDL_FillRect(screenSurface, &centre, hollow);
    }
    const int solid = level / volumeLevelsPerBox;
    for (int k = 0; k < solid && k < volumeBoxCount; ++k) {
        SDL_Rect outline = {static_cast<Sint16>(volumeBoxX + volumeBoxStep * k), volumeBoxY, volumeBoxSize,
                            volumeBoxSize};
        SDL_FillRect(screenSurface, &outline, full);
    }
}
