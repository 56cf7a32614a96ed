#include "gfx/background.h"

#include "gfx/images.h"
#include "gfx/screencopy.h"
#include "platform/platform.h"

DisplayStyle displayStyle = Mono;
SDL_Surface* monoBackground = nullptr;
SDL_Surface* colourBackground = nullptr;

namespace {

constexpr SDL_Rect displayWindow = {10, 13, 304, 221};

// Backdrop pieces of the colour scene, in the colour half of the sheet.
constexpr SDL_Rect columnTile = {42, 391, 10, 7};
constexpr SDL_Rect lowerRowTile = {129, 403, 39, 19};
constexpr SDL_Rect upperRowTile = {168, 403, 40, 20};
constexpr SDL_Rect columnCap = {208, 403, 55, 22};
constexpr SDL_Rect wideMound = {0, 410, 89, 37};
constexpr SDL_Rect highAccent = {89, 410, 40, 31};

struct Band {
    SDL_Rect rect;
    Uint8 r, g, b;
};

// Sky, grass and floor bands of the colour scene; each is an exact entry of
// the screen's default palette.
constexpr Band colourBands[] = {
    {{0, 0, 320, 130}, 219, 255, 255}, {{0, 116, 320, 24}, 0, 219, 0},   {{0, 140, 320, 26}, 0, 219, 85},
    {{0, 166, 320, 30}, 0, 255, 0},    {{0, 195, 320, 12}, 255, 182, 0},
};

// The scene's columns: where each starts at its foot and how many tiles high it is.
struct Column {
    Sint16 x;
    int tiles;
};
constexpr Column columns[] = {{82, 13}, {188, 14}, {235, 12}};
constexpr Sint16 columnFootY = 172;

void blitSheet(const SDL_Rect& source, Sint16 x, Sint16 y, SDL_Surface* target)
{
    // SDL writes the clipped result into the destination rectangle, so both are copies.
    SDL_Rect from = source;
    SDL_Rect to = {x, y, 0, 0};
    SDL_BlitSurface(sheetSurface, &from, target, &to);
}

void fill(SDL_Surface* target, SDL_Rect rect, Uint8 r, Uint8 g, Uint8 b)
{
    SDL_FillRect(target, &rect, SDL_MapRGB(target->format, r, g, b));
}

void blitScenery(const SegmentTable& segments, SDL_Surface* target)
{
    constexpr int scenery[] = {scenerySegmentTall, scenerySegmentWagon, scenerySegmentBanner};
    for (int index : scenery) {
        const DisplaySegment& segment = segments[index];
        blitSheet(segment.sourceRect, segment.screenRect.x, segment.screenRect.y, target);
    }
}

void composeMono(const SegmentTable& segments)
{
    SDL_FillRect(monoBackground, nullptr, SDL_MapRGB(monoBackground->format, 0, 0, 0));
    fill(monoBackground, displayWindow, 204, 204, 255);
    blitScenery(segments, monoBackground);
}

// The colour scene is drawn in the screen's own colours and then copied into
// its surface, so it looks exactly as the default palette can show it.
void composeColour(const SegmentTable& segments)
{
    SDL_FillRect(screenSurface, nullptr, SDL_MapRGB(screenSurface->format, 0, 0, 0));
    for (const Band& band : colourBands) fill(screenSurface, band.rect, band.r, band.g, band.b);

    blitSheet(highAccent, 112, 46, screenSurface);
    blitSheet(highAccent, 204, 46, screenSurface);

    constexpr Sint16 moundX[] = {0, 112, 231, 50, 172};
    constexpr Sint16 moundY[] = {80, 80, 80, 93, 93};
    for (int i = 0; i < 5; ++i) blitSheet(wideMound, moundX[i], moundY[i], screenSurface);

    for (Sint16 x = 0; x <= 280; x = static_cast<Sint16>(x + 40)) blitSheet(upperRowTile, x, 153, screenSurface);

    for (const Column& column : columns) {
        for (int i = 0; i < column.tiles; ++i) {
            blitSheet(columnTile, column.x, static_cast<Sint16>(columnFootY - 7 * i), screenSurface);
        }
    }

    blitSheet(columnCap, 60, 67, screenSurface);
    blitSheet(columnCap, 166, 60, screenSurface);
    blitSheet(columnCap, 213, 74, screenSurface);

    // 39-px tiles on a 40-px pitch: one column of the layer below shows between them.
    for (Sint16 x = 0; x <= 280; x = static_cast<Sint16>(x + 40)) blitSheet(lowerRowTile, x, 177, screenSurface);

    fill(screenSurface, {0, 212, 320, 29}, 0, 73, 85);
    for (Sint16 x = 0; x <= 300; x = static_cast<Sint16>(x + 25)) fill(screenSurface, {x, 208, 24, 4}, 182, 109, 85);

    blitScenery(segments, screenSurface);

    SDL_FillRect(colourBackground, nullptr, SDL_MapRGB(colourBackground->format, 0, 0, 0));
    SDL_Rect from = displayWindow;
    SDL_Rect to = {displayWindow.x, displayWindow.y, 0, 0};
    SDL_BlitSurface(screenSurface, &from, colourBackground, &to);
}

} // namespace

void buildBackground(SegmentTable& segments)
{
    // Start-up makes every surface first; without them there is nothing to compose.
    if (sheetSurface == nullptr || monoBackground == nullptr || colourBackground == nullptr) return;
    if (displayStyle == Mono) {
        composeMono(segments);
        makeBackgroundScreenCopy(Mono, monoBackground);
    } else if (screenSurface != nullptr) {
        composeColour(segments);
        makeBackgroundScreenCopy(Colour, colourBackground);
    }
}

void toggleDisplayStyle(SegmentTable& segments)
{
    // The colour art of every segment lies exactly 240 rows below its mono art.
    Sint16 shift = 240;
    if (displayStyle == Colour) {
        displayStyle = Mono;
        shift = -240;
    } else {
        displayStyle = Colour;
    }
    for (DisplaySegment& segment : segments) segment.sourceRect.y = static_cast<Sint16>(segment.sourceRect.y + shift);
}

void releaseBackgroundCache() { releaseScreenCopies(); }
