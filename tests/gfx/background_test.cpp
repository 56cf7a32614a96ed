/*
 * Checks the two prebuilt backgrounds and the display-style switch against pixel predictions made
 * independently from the sheet, the screen and the segment table. Every test starts from the
 * fixture's setup, which builds the mono background, switches to colour and builds the colour
 * background, then switches back to mono. That leaves the colour scene on the screen and the style
 * at mono. The tests read raw palette indices straight from the surfaces, so their expectations
 * are written in each surface's own palette.
 */
#include "gfx_fixture.h"

#include <string>

namespace {

using BackgroundMono = GfxFixture;
using BackgroundColour = GfxFixture;
using StyleSwitch = GfxFixture;

// The window as a half-open rectangle: columns 10 to 313 and rows 13 to 233, since 10 + 304 = 314
// and 13 + 221 = 234.
constexpr SDL_Rect window = {10, 13, 304, 221};

bool inWindow(int x, int y)
{
    return x >= window.x && x < window.x + window.w && y >= window.y && y < window.y + window.h;
}

bool isBlack(SDL_Color colour) { return colour.r == 0 && colour.g == 0 && colour.b == 0; }

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// Compares both rectangles of every segment with the start-up table, streaming the index so a
// failure names the segment.
void expectInitialRectangles(const SegmentTable& segments)
{
    for (int i = 0; i < segmentCount; ++i) {
        EXPECT_TRUE(sameRect(segments[i].sourceRect, initialSegmentTable[i].sourceRect)) << i;
        EXPECT_TRUE(sameRect(segments[i].screenRect, initialSegmentTable[i].screenRect)) << i;
    }
}

TEST_F(BackgroundMono, IsTheWindowColourWithTheSceneryOnBlack)
{
    // Built from scratch: black outside the window, the window colour inside,
    // the three scenery pieces in order over it, each pixel in the sheet's palette.
    const Uint8 black = static_cast<Uint8>(SDL_MapRGB(monoBackground->format, 0, 0, 0));
    // The index the mono background's own palette gives the window colour. The next checks confirm
    // that entry holds exactly 204, 204, 255, so the expected frame does not rest on a near match.
    const Uint8 windowColour = static_cast<Uint8>(SDL_MapRGB(monoBackground->format, 204, 204, 255));
    const SDL_Color shownWindow = colourOf(monoBackground, windowColour);
    EXPECT_EQ(shownWindow.r, 204);
    EXPECT_EQ(shownWindow.g, 204);
    EXPECT_EQ(shownWindow.b, 255);

    // Kept in the background's palette, not the screen's, because the comparison reads the
    // background surface's raw indices.
    Frame expected(320 * 240);
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) expected[y * 320 + x] = inWindow(x, y) ? windowColour : black;
    }
    // Segments 38 to 40 are the scenery. They are laid in this order so a later piece overwrites
    // an earlier one, and their key pixels are skipped so the window shows through. Indices are
    // copied as they are, with no translation and no clipping, so the screen rectangles must lie
    // on the screen.
    for (int index : {38, 39, 40}) {
        const DisplaySegment& piece = segments[index];
        for (int row = 0; row < piece.sourceRect.h; ++row) {
            for (int column = 0; column < piece.sourceRect.w; ++column) {
                const Uint8 value = pixel(sheetSurface, piece.sourceRect.x + column, piece.sourceRect.y + row);
                if (!isKey(sheetSurface, value)) {
                    expected[(piece.screenRect.y + row) * 320 + piece.screenRect.x + column] = value;
                }
            }
        }
    }
    // With a surface argument, grab reads the background itself rather than the screen.
    EXPECT_FRAME_EQ(grab(monoBackground), expected);
}

// The last build in setup ran in colour, so the screen still holds the composed colour scene.
TEST_F(BackgroundColour, WindowHoldsTheSceneTranslatedIntoTheSheetPalette)
{
    // The colour build leaves its scene on the screen; the background holds the
    // window part of it, each pixel the sheet palette's nearest entry.
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            // The background's raw index is looked up in its own palette, the sheet's, to test for
            // black outside the window.
            const SDL_Color shown = colourOf(colourBackground, pixel(colourBackground, x, y));
            if (!inWindow(x, y)) {
                ASSERT_TRUE(isBlack(shown)) << x << "," << y;
                continue;
            }
            // SDL_MapRGB picks the nearest entry of the background's palette for the colour the
            // screen shows. The ASSERTs stop at the first wrong pixel rather than reporting
            // thousands.
            const SDL_Color onScreen = colourOf(screenSurface, pixel(screenSurface, x, y));
            const Uint8 nearest =
                static_cast<Uint8>(SDL_MapRGB(colourBackground->format, onScreen.r, onScreen.g, onScreen.b));
            ASSERT_EQ(pixel(colourBackground, x, y), nearest) << x << "," << y;
        }
    }
}

// Row 5 lies above the window's top row 13, so the background side of the check uses row 20, which
// crosses the window.
TEST_F(BackgroundColour, FullWidthBandsAppearOnlyInsideTheWindow)
{
    // Row 5 is sky across the whole screen while composing, but the background
    // keeps it only from x 10 to 313.
    const Uint8 sky = screenIndex(219, 255, 255);
    // Row 5 must be sky across all 320 columns on the screen, showing the band was drawn full
    // width before the background cut it.
    for (int x = 0; x < 320; ++x) EXPECT_EQ(pixel(screenSurface, x, 5), sky) << x;
    for (int x = 0; x < 320; ++x) {
        const SDL_Color shown = colourOf(colourBackground, pixel(colourBackground, x, 20));
        if (x < 10 || x > 313) {
            EXPECT_TRUE(isBlack(shown)) << x;
        }
    }
    EXPECT_TRUE(isBlack(colourOf(colourBackground, pixel(colourBackground, 9, 120))));
    EXPECT_TRUE(isBlack(colourOf(colourBackground, pixel(colourBackground, 314, 120))));
    // Column 313 is the window's last column, so it must keep scene colour, while 9 and 314 on
    // either side are black.
    EXPECT_FALSE(isBlack(colourOf(colourBackground, pixel(colourBackground, 313, 20))));
}

// Points of the colour scene that no piece covers, with the fill they keep.
struct Probe {
    // Screen coordinates of the probe.
    int x, y;
    // The exact colour expected there.
    Uint8 r, g, b;
};

// Gives each instance a name such as At5x5 instead of a bare index.
std::string probeName(const testing::TestParamInfo<Probe>& info)
{
    return "At" + std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
}

class BackgroundColourFills : public GfxFixture, public testing::WithParamInterface<Probe> {};

TEST_P(BackgroundColourFills, ScreenKeepsTheFillWhereNoPieceCovers)
{
    const Probe probe = GetParam();
    // The index must be the exact mapping of the fill colour, and the entry must hold that colour
    // itself, so each fill is an exact palette entry and not a near match.
    EXPECT_EQ(pixel(screenSurface, probe.x, probe.y), screenIndex(probe.r, probe.g, probe.b));
    const SDL_Color colour = colourOf(screenSurface, pixel(screenSurface, probe.x, probe.y));
    EXPECT_EQ(colour.r, probe.r);
    EXPECT_EQ(colour.g, probe.g);
    EXPECT_EQ(colour.b, probe.b);
}

INSTANTIATE_TEST_SUITE_P(Probes, BackgroundColourFills,
                         testing::Values(Probe{5, 5, 219, 255, 255},    // sky
                                         Probe{5, 120, 0, 219, 0},      // first grass band
                                         Probe{5, 145, 0, 219, 85},     // second grass band
                                         Probe{5, 174, 0, 255, 0},      // third grass band
                                         Probe{119, 190, 0, 255, 0},    // gap after a lower row tile
                                         Probe{5, 200, 255, 182, 0},    // sand band
                                         Probe{100, 207, 0, 0, 0},      // the row left black
                                         Probe{124, 209, 0, 0, 0},      // gap between two floor marks
                                         Probe{126, 209, 182, 109, 85}, // floor mark
                                         Probe{316, 209, 182, 109, 85}, // the last, clipped floor mark
                                         Probe{100, 215, 0, 73, 85},    // floor
                                         Probe{100, 239, 0, 73, 85}),   // floor down to the last row
                         probeName);

// The corners (5, 5) and (316, 236) lie outside the window. Counting key pixels over all 76,800
// pixels shows that drawing either background with its colour key on would leave no holes.
TEST_F(BackgroundColour, BothBackgroundsHaveBlackCornersAndNoKeyPixel)
{
    for (SDL_Surface* background : {monoBackground, colourBackground}) {
        EXPECT_TRUE(isBlack(colourOf(background, pixel(background, 5, 5))));
        EXPECT_TRUE(isBlack(colourOf(background, pixel(background, 316, 236))));
        int keyPixels = 0;
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 320; ++x) keyPixels += isKey(background, pixel(background, x, y)) ? 1 : 0;
        }
        EXPECT_EQ(keyPixels, 0);
    }
}

// The expected frame starts from the screen itself. Painting the colour scenery over it should
// change nothing if the scene already holds those pieces.
TEST_F(BackgroundColour, SceneryIsCutFromTheColourHalf)
{
    // Wherever a colour scenery pixel is not key-coloured, the screen shows it.
    Frame expected = grab();
    for (int index : {38, 39, 40}) {
        SDL_Rect colourSource = segments[index].sourceRect;
        // The colour copy of each piece lies 240 rows below its mono source. The sum is narrowed
        // back to the rectangle's field type.
        colourSource.y = static_cast<Sint16>(colourSource.y + 240);
        paint(expected, sheetSurface, colourSource, segments[index].screenRect.x, segments[index].screenRect.y);
    }
    EXPECT_FRAME_EQ(grab(), expected);
}

// Setup switches twice, so it must end in mono with the table untouched.
TEST_F(StyleSwitch, StartsInMonoWithTheInitialRectangles)
{
    EXPECT_EQ(displayStyle, Mono);
    expectInitialRectangles(segments);
}

TEST_F(StyleSwitch, MovesEverySourceRectangleToTheOtherHalfAndBack)
{
    // A lit flag is set first to show that switching moves only rectangles and keeps the lit
    // state.
    segments[7].lit = 1;
    toggleDisplayStyle(segments);
    EXPECT_EQ(displayStyle, Colour);
    for (int i = 0; i < segmentCount; ++i) {
        // Only the source y changes, by exactly 240. Source x and both screen coordinates stay
        // put.
        EXPECT_EQ(segments[i].sourceRect.y, initialSegmentTable[i].sourceRect.y + 240) << i;
        EXPECT_EQ(segments[i].sourceRect.x, initialSegmentTable[i].sourceRect.x) << i;
        EXPECT_EQ(segments[i].screenRect.x, initialSegmentTable[i].screenRect.x) << i;
        EXPECT_EQ(segments[i].screenRect.y, initialSegmentTable[i].screenRect.y) << i;
    }
    // Absolute spot checks, so a table that is wrong from the start cannot pass by also being
    // shifted.
    EXPECT_EQ(segments[3].sourceRect.x, 0);
    EXPECT_EQ(segments[3].sourceRect.y, 240);
    EXPECT_EQ(segments[43].sourceRect.x, 263);
    EXPECT_EQ(segments[43].sourceRect.y, 469);
    EXPECT_EQ(segments[7].lit, 1);

    // A second switch must undo the first exactly.
    toggleDisplayStyle(segments);
    EXPECT_EQ(displayStyle, Mono);
    expectInitialRectangles(segments);
    EXPECT_EQ(segments[7].lit, 1);
}

} // namespace
