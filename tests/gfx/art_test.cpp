// Whether the figures read at a glance, measured on the rendered screen.
// Colour: the scene round a figure must not share its colours, and every
// figure has a dark outline. Mono: a figure in flight and a catcher keep a
// clear pixel between them and the printed scenery; figures standing on
// something touch only that with their lowest rows. Each test prints its
// figures, then holds them to the rules of the art.
#include "gfx_fixture.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
};

Rgb screenRgb(Uint8 index)
{
    const SDL_Color c = GfxFixture::colourOf(screenSurface, index);
    return {c.r, c.g, c.b};
}

int distanceSquared(Rgb a, Rgb b)
{
    return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

bool isDark(Rgb c) { return std::max({c.r, c.g, c.b}) <= 73; }

// Two colours closer than this (a step of two levels in one channel, or of
// one level in up to three) blur into each other at the handheld's size.
constexpr int nearColour = 64;
// How far round a figure the eye compares it with its surroundings.
constexpr int ringWidth = 3;

// The screen pixels a lit segment covers: its non-key sheet pixels.
std::vector<bool> figureMask(const DisplaySegment& segment)
{
    std::vector<bool> mask(320 * 240, false);
    for (int y = 0; y < segment.sourceRect.h; ++y)
        for (int x = 0; x < segment.sourceRect.w; ++x) {
            const Uint8 index = GfxFixture::pixel(sheetSurface, segment.sourceRect.x + x, segment.sourceRect.y + y);
            const int sx = segment.screenRect.x + x, sy = segment.screenRect.y + y;
            if (!GfxFixture::isKey(sheetSurface, index) && sx >= 0 && sy >= 0 && sx < 320 && sy < 240)
                mask[sy * 320 + sx] = true;
        }
    return mask;
}

// Chebyshev distance from every pixel to the nearest set pixel of `mask`, up to `limit`.
std::vector<int> distanceTo(const std::vector<bool>& mask, int limit)
{
    std::vector<int> d(320 * 240, limit + 1);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            if (!mask[y * 320 + x]) continue;
            for (int dy = -limit; dy <= limit; ++dy)
                for (int dx = -limit; dx <= limit; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= 320 || ny >= 240) continue;
                    d[ny * 320 + nx] = std::min(d[ny * 320 + nx], std::max(std::abs(dx), std::abs(dy)));
                }
        }
    return d;
}

struct Figure {
    std::string name;
    int segment;
};

std::vector<Figure> measuredFigures()
{
    std::vector<Figure> figures;
    for (int p = 0; p < pathPositionCount; ++p) figures.push_back({"position " + std::to_string(p), pathSegment(p)});
    for (int lane = 0; lane < laneCount; ++lane) {
        figures.push_back({"catcher " + std::to_string(lane), catcherSegment(lane)});
        figures.push_back({"crash " + std::to_string(lane), crashSegment(lane)});
    }
    return figures;
}

class ArtColour : public GfxFixture {
  protected:
    void SetUp() override
    {
        GfxFixture::SetUp();
        toggleDisplayStyle(segments);
    }
};

TEST_F(ArtColour, EveryFigureStandsOutFromTheSceneAroundIt)
{
    drawPlayfield(segments);
    const Frame scene = grab();
    for (const Figure& figure : measuredFigures()) {
        segments[figure.segment].lit = 1;
        drawPlayfield(segments);
        segments[figure.segment].lit = 0;
        const Frame shown = grab();
        const std::vector<bool> mask = figureMask(segments[figure.segment]);
        // the figure's own colours, its dark outline ink left out
        std::vector<Rgb> own;
        int edge = 0, darkEdge = 0;
        for (int i = 0; i < 320 * 240; ++i) {
            if (!mask[i]) continue;
            const Rgb c = screenRgb(shown[i]);
            if (!isDark(c) && std::none_of(own.begin(), own.end(), [&](Rgb o) { return distanceSquared(o, c) == 0; }))
                own.push_back(c);
            const int x = i % 320, y = i / 320;
            const bool onEdge = x == 0 || y == 0 || x == 319 || y == 239 || !mask[i - 1] || !mask[i + 1] ||
                                !mask[i - 320] || !mask[i + 320];
            edge += onEdge;
            darkEdge += onEdge && isDark(c);
        }
        const std::vector<int> distance = distanceTo(mask, ringWidth);
        int ring = 0, alike = 0;
        for (int i = 0; i < 320 * 240; ++i) {
            if (mask[i] || distance[i] > ringWidth) continue;
            ++ring;
            const Rgb c = screenRgb(scene[i]);
            alike += std::any_of(own.begin(), own.end(),
                                 [&](Rgb o) { return distanceSquared(o, c) < nearColour * nearColour; });
        }
        const double alikeShare = ring ? double(alike) / ring : 0.0;
        const double darkShare = edge ? double(darkEdge) / edge : 0.0;
        std::printf("  %-11s ring %4d px, %5.1f %% like the figure; outline %5.1f %% dark\n", figure.name.c_str(), ring,
                    100.0 * alikeShare, 100.0 * darkShare);
        EXPECT_LT(alikeShare, 0.10) << figure.name;
        EXPECT_GE(darkShare, 0.95) << figure.name;
    }
}

using ArtPalette = GfxFixture;

// The sheet's colours are the screen's default palette entry for entry, so a
// figure shows exactly as painted; only the key and the mono window colour
// take two entries of their own.
TEST_F(ArtPalette, IsTheScreensDefaultPaletteBesideTheKeyAndTheWindow)
{
    int own = 0, differing = 0;
    bool key = false, window = false, black = false;
    for (int i = 0; i < 256; ++i) {
        const SDL_Color sheet = colourOf(sheetSurface, static_cast<Uint8>(i));
        const SDL_Color screen = colourOf(screenSurface, static_cast<Uint8>(i));
        const bool isKey = sheet.r == 255 && sheet.g == 102 && sheet.b == 255;
        const bool isWindow = sheet.r == 204 && sheet.g == 204 && sheet.b == 255;
        key = key || isKey;
        window = window || isWindow;
        black = black || (sheet.r == 0 && sheet.g == 0 && sheet.b == 0);
        if (isKey || isWindow) {
            ++own;
            continue;
        }
        if (sheet.r != screen.r || sheet.g != screen.g || sheet.b != screen.b) {
            ++differing;
            ADD_FAILURE() << "entry " << i << " is " << int(sheet.r) << "," << int(sheet.g) << "," << int(sheet.b)
                          << ", the screen's " << int(screen.r) << "," << int(screen.g) << "," << int(screen.b);
        }
    }
    std::printf("  %d entries differ from the screen's, %d are the key and the window\n", differing, own);
    EXPECT_TRUE(key && window && black);
    EXPECT_EQ(own, 2);
}

using ArtMono = GfxFixture;

TEST_F(ArtMono, FiguresKeepClearOfThePrintedScenery)
{
    drawPlayfield(segments);
    const Frame scene = grab();
    std::vector<bool> ink(320 * 240);
    for (int i = 0; i < 320 * 240; ++i) ink[i] = isDark(screenRgb(scene[i]));
    const std::vector<int> toInk = distanceTo(ink, 3);
    std::vector<Figure> figures = measuredFigures();
    figures.push_back({"MISS label", missLabelSegment});
    figures.push_back({"GAME A label", gameALabelSegment});
    figures.push_back({"GAME B label", gameBLabelSegment});
    for (const Figure& figure : figures) {
        const std::vector<bool> mask = figureMask(segments[figure.segment]);
        int nearest = 4, bottom = 0, highestContact = 240;
        for (int i = 0; i < 320 * 240; ++i) {
            if (!mask[i]) continue;
            nearest = std::min(nearest, toInk[i]);
            bottom = std::max(bottom, i / 320);
            if (toInk[i] <= 1) highestContact = std::min(highestContact, i / 320);
        }
        // On the decks (0, 2) and in the wagon (22) the figure stands on the
        // scenery; it may touch it, but only with its lowest three rows.
        const int position = figure.segment - firstPathSegment;
        const bool standing = position == 0 || position == 2 || position == lastPathPosition;
        if (standing) {
            const int contactRows = highestContact > bottom ? 0 : bottom - highestContact + 1;
            std::printf("  %-12s touches the scenery in its lowest %d rows\n", figure.name.c_str(), contactRows);
            EXPECT_LE(contactRows, 3) << figure.name;
        } else {
            std::printf("  %-12s nearest scenery ink %s%d px away\n", figure.name.c_str(), nearest > 3 ? "over " : "",
                        std::min(nearest, 3));
            EXPECT_GE(nearest, 2) << figure.name;
        }
    }
}

} // namespace
