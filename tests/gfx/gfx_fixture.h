// A real screen, sheet, font and both backgrounds on the dummy video driver,
// set up the way start-up does it, with helpers to predict screen pixels.
#pragma once

#include "gfx/background.h"
#include "gfx/images.h"
#include "gfx/render.h"
#include "platform/platform_script.h"
#include "rules/playfield.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// 320x240 palette indices of the screen, row by row.
using Frame = std::vector<Uint8>;

class GfxFixture : public testing::Test {
  protected:
    SegmentTable segments{};

    void SetUp() override
    {
        scriptReset();
        startMedia();
        ASSERT_NE(openScreen(), nullptr);
        sheetSurface = createSheetSurface();
        ASSERT_NE(sheetSurface, nullptr);
        monoBackground = SDL_ConvertSurface(sheetSurface, sheetSurface->format, 0);
        colourBackground = SDL_ConvertSurface(sheetSurface, sheetSurface->format, 0);
        ASSERT_NE(monoBackground, nullptr);
        ASSERT_NE(colourBackground, nullptr);
        std::memcpy(segments, initialSegmentTable, sizeof segments);
        displayStyle = Mono;
        buildBackground(segments);
        toggleDisplayStyle(segments);
        buildBackground(segments);
        toggleDisplayStyle(segments);
        fontSurface = createFontSurface();
        ASSERT_NE(fontSurface, nullptr);
    }

    void TearDown() override
    {
        releaseBackgroundCache();
        for (SDL_Surface** surface : {&monoBackground, &colourBackground, &fontSurface, &sheetSurface}) {
            if (*surface != nullptr) SDL_FreeSurface(*surface);
            *surface = nullptr;
        }
        stopMedia();
        displayStyle = Mono;
    }

  public:
    static Frame grab(const SDL_Surface* surface = screenSurface)
    {
        Frame frame(320 * 240);
        const auto* pixels = static_cast<const Uint8*>(surface->pixels);
        for (int y = 0; y < 240; ++y) std::memcpy(&frame[y * 320], pixels + y * surface->pitch, 320);
        return frame;
    }

    static Uint8 pixel(const SDL_Surface* surface, int x, int y)
    {
        return static_cast<const Uint8*>(surface->pixels)[y * surface->pitch + x];
    }

    static SDL_Color colourOf(const SDL_Surface* surface, Uint8 index)
    {
        return surface->format->palette->colors[index];
    }

    static Uint8 screenIndex(Uint8 r, Uint8 g, Uint8 b)
    {
        return static_cast<Uint8>(SDL_MapRGB(screenSurface->format, r, g, b));
    }

    // The screen entry a pixel of the sheet or font palette is shown as.
    static Uint8 translated(const SDL_Surface* source, Uint8 index)
    {
        const SDL_Color colour = colourOf(source, index);
        return screenIndex(colour.r, colour.g, colour.b);
    }

    static bool isKey(const SDL_Surface* source, Uint8 index) { return index == source->format->colorkey; }

    // What a keyed blit of `from` in `source` to x, y does to a frame.
    static void paint(Frame& frame, const SDL_Surface* source, SDL_Rect from, int x, int y)
    {
        for (int row = 0; row < from.h; ++row) {
            for (int column = 0; column < from.w; ++column) {
                const int sx = from.x + column;
                const int sy = from.y + row;
                const int dx = x + column;
                const int dy = y + row;
                if (sx < 0 || sy < 0 || sx >= source->w || sy >= source->h) continue;
                if (dx < 0 || dy < 0 || dx >= 320 || dy >= 240) continue;
                const Uint8 index = pixel(source, sx, sy);
                if (!isKey(source, index)) frame[dy * 320 + dx] = translated(source, index);
            }
        }
    }

    static void fillScreen(Uint8 index) { SDL_FillRect(screenSurface, nullptr, index); }

    // A screen entry that nothing the game draws can produce: no sheet or
    // font colour translates to it and no fill uses it, so leftovers show.
    static Uint8 unusedScreenIndex()
    {
        bool used[256] = {};
        for (const SDL_Surface* source : {sheetSurface, fontSurface}) {
            bool inArt[256] = {};
            for (int y = 0; y < source->h; ++y) {
                for (int x = 0; x < source->w; ++x) inArt[pixel(source, x, y)] = true;
            }
            for (int i = 0; i < 256; ++i) {
                if (inArt[i]) used[translated(source, static_cast<Uint8>(i))] = true;
            }
        }
        constexpr Uint8 fills[][3] = {{0, 0, 0},   {204, 204, 255}, {219, 255, 255}, {0, 219, 0},    {0, 219, 85},
                                      {0, 255, 0}, {255, 182, 0},   {0, 73, 85},     {182, 109, 85}, {255, 255, 255}};
        for (const auto& fill : fills) used[screenIndex(fill[0], fill[1], fill[2])] = true;
        for (int i = 0; i < 256; ++i) {
            if (!used[i]) return static_cast<Uint8>(i);
        }
        ADD_FAILURE() << "every screen entry is in use";
        return 0;
    }

    // The plain translated blit of the current style's background.
    static Frame blitBackgroundDirectly()
    {
        fillScreen(unusedScreenIndex());
        SDL_Rect origin = {0, 0, 0, 0};
        SDL_BlitSurface(displayStyle == Mono ? monoBackground : colourBackground, nullptr, screenSurface, &origin);
        return grab();
    }

    // Number of differing pixels, with the first one described in `first`.
    static int differences(const Frame& actual, const Frame& expected, std::string& first)
    {
        int count = 0;
        for (size_t i = 0; i < actual.size(); ++i) {
            if (actual[i] == expected[i]) continue;
            if (count++ == 0) {
                first = "at " + std::to_string(i % 320) + "," + std::to_string(i / 320) + ": " +
                        std::to_string(actual[i]) + " instead of " + std::to_string(expected[i]);
            }
        }
        return count;
    }
};

#define EXPECT_FRAME_EQ(actual, expected)                                                                              \
    do {                                                                                                               \
        std::string firstDifference;                                                                                   \
        EXPECT_EQ(differences((actual), (expected), firstDifference), 0) << firstDifference;                           \
    } while (0)
