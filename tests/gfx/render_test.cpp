/*
 * Checks drawPlayfield, drawScore, drawText and drawVolumeBar pixel by pixel against frames the
 * fixture predicts, in both display styles. Most tests first fill the screen with an entry that
 * nothing draws, so any pixel the drawing misses, or any stray pixel it adds, shows as a
 * difference. Predictions come from the fixture's paint helper, which imitates a keyed, clipped,
 * palette-translated blit. Styles are changed through useStyle because switching flips the style
 * and shifts the source rectangles in the segment table.
 */
#include "gfx/screencopy.h"
#include "gfx_fixture.h"

#include <utility>
#include <vector>

namespace {

using RenderPlayfield = GfxFixture;
using RenderText = GfxFixture;

// The order matters in loops that reuse one table: mono first, then colour.
constexpr DisplayStyle bothStyles[] = {Mono, Colour};

// toggleDisplayStyle flips the style, so it is called only when the style differs. Calling it
// every time would switch away from the wanted style.
void useStyle(SegmentTable& segments, DisplayStyle style)
{
    if (displayStyle != style) toggleDisplayStyle(segments);
}

const char* styleName(DisplayStyle style) { return style == Mono ? "mono" : "colour"; }

// Segments 38 to 40 are baked into the background rather than drawn as lit figures.
bool isScenery(int index) { return index >= 38 && index <= 40; }

// Counts the non-key pixels in a source rectangle. Tests use it to make sure a figure really has
// art, so a comparison cannot pass just because nothing was drawn.
int visiblePixels(const SDL_Surface* source, SDL_Rect rect)
{
    int count = 0;
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        for (int x = rect.x; x < rect.x + rect.w; ++x)
            count += GfxFixture::isKey(source, GfxFixture::pixel(source, x, y)) ? 0 : 1;
    }
    return count;
}

// Clears the screen to an entry nothing draws and returns the frame it should now show.
Frame clearScreen()
{
    // The clear value comes from the fixture's search, so it differs from every colour the art or
    // the fills can produce.
    const Uint8 clearIndex = GfxFixture::unusedScreenIndex();
    GfxFixture::fillScreen(clearIndex);
    return Frame(320 * 240, clearIndex);
}

TEST_F(RenderPlayfield, WithNothingLitShowsExactlyTheBackgroundOfTheStyle)
{
    for (DisplayStyle style : bothStyles) {
        SCOPED_TRACE(styleName(style));
        useStyle(segments, style);
        // Shows that the cached screen-palette copy exists for this style, so the draw below takes
        // that path.
        ASSERT_NE(backgroundScreenCopy(style), nullptr);
        // Computed before the clear, because blitBackgroundDirectly overwrites the whole screen.
        const Frame direct = blitBackgroundDirectly();
        clearScreen();
        drawPlayfield(segments);
        EXPECT_FRAME_EQ(grab(), direct);
    }
}

// The first draw uses the cached copy and the second draws without it; both must give the same
// frame.
TEST_F(RenderPlayfield, WithoutTheScreenCopyFallsBackToTheSamePicture)
{
    for (DisplayStyle style : bothStyles) {
        SCOPED_TRACE(styleName(style));
        useStyle(segments, style);
        clearScreen();
        drawPlayfield(segments);
        const Frame withCopy = grab();
        releaseBackgroundCache();
        EXPECT_EQ(backgroundScreenCopy(style), nullptr);
        clearScreen();
        drawPlayfield(segments);
        EXPECT_FRAME_EQ(grab(), withCopy);
        // Rebuilding restores the cache, so the colour pass, and the fixture's teardown, find the
        // same state as the mono pass.
        buildBackground(segments);
        EXPECT_NE(backgroundScreenCopy(style), nullptr);
    }
}

TEST_F(RenderPlayfield, CornersAreBlackAndTheMonoWindowShowsItsNearestScreenColour)
{
    for (DisplayStyle style : bothStyles) {
        SCOPED_TRACE(styleName(style));
        useStyle(segments, style);
        drawPlayfield(segments);
        // Corners lie outside the window and must be black in both styles.
        EXPECT_EQ(pixel(screenSurface, 5, 5), screenIndex(0, 0, 0));
        EXPECT_EQ(pixel(screenSurface, 316, 236), screenIndex(0, 0, 0));
    }
    useStyle(segments, Mono);
    drawPlayfield(segments);
    // 204, 204, 255 is not in the default palette; its nearest entry is 219, 219, 255.
    const SDL_Color shown = colourOf(screenSurface, pixel(screenSurface, 100, 100));
    // The mono window pixel must be the screen's nearest entry for the window colour; the checks
    // that follow pin that entry's colour.
    EXPECT_EQ(pixel(screenSurface, 100, 100), screenIndex(204, 204, 255));
    EXPECT_EQ(shown.r, 219);
    EXPECT_EQ(shown.g, 219);
    EXPECT_EQ(shown.b, 255);
}

// Drawing the playfield and text first shows that neither replaces the screen palette.
TEST_F(RenderPlayfield, TheScreenKeepsTheDefaultPalette)
{
    useStyle(segments, Colour);
    drawPlayfield(segments);
    drawText(screenSurface, "AB", 0, 0);
    // Entry bits are rrrgggbb. For example, 37 is 001 001 01 in binary, giving 36, 36, 85, and 255
    // gives white.
    constexpr Uint8 redGreen[] = {0, 36, 73, 109, 146, 182, 219, 255};
    constexpr Uint8 blue[] = {0, 85, 170, 255};
    const SDL_Palette* palette = screenSurface->format->palette;
    ASSERT_EQ(palette->ncolors, 256);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(palette->colors[i].r, redGreen[(i >> 5) & 7]) << i;
        EXPECT_EQ(palette->colors[i].g, redGreen[(i >> 2) & 7]) << i;
        EXPECT_EQ(palette->colors[i].b, blue[i & 3]) << i;
    }
}

TEST_F(RenderPlayfield, EachLitSegmentLandsWhereTheTableSays)
{
    for (DisplayStyle style : bothStyles) {
        useStyle(segments, style);
        drawPlayfield(segments);
        // The reference with nothing lit. Each figure is then drawn over it alone and cleared
        // again, so figures never pile up from one pass to the next.
        const Frame background = grab();
        for (int i = 0; i < segmentCount; ++i) {
            if (isScenery(i)) continue;
            SCOPED_TRACE(std::string(styleName(style)) + " segment " + std::to_string(i));
            const DisplaySegment& segment = segments[i];
            // In colour, the figure's source must come from the half 240 rows lower.
            EXPECT_EQ(segment.sourceRect.y, initialSegmentTable[i].sourceRect.y + (style == Mono ? 0 : 240));
            EXPECT_GT(visiblePixels(sheetSurface, segment.sourceRect), 0) << "figure has no art";
            segments[i].lit = 1;
            drawPlayfield(segments);
            segments[i].lit = 0;
            Frame expected = background;
            paint(expected, sheetSurface, segment.sourceRect, segment.screenRect.x, segment.screenRect.y);
            EXPECT_FRAME_EQ(grab(), expected);
        }
    }
}

TEST_F(RenderPlayfield, LaysTheGroupsOverEachOtherInOrder)
{
    // Miss markers, catchers, path, crashes, impact marks, labels: later groups cover earlier ones.
    const std::vector<std::pair<int, int>> groups = {{35, 37}, {0, 2}, {3, 25}, {26, 28}, {29, 34}, {41, 43}};
    for (DisplayStyle style : bothStyles) {
        SCOPED_TRACE(styleName(style));
        useStyle(segments, style);
        drawPlayfield(segments);
        Frame expected = grab();
        for (auto [first, last] : groups) {
            for (int i = first; i <= last; ++i) {
                segments[i].lit = 1;
                paint(expected, sheetSurface, segments[i].sourceRect, segments[i].screenRect.x,
                      segments[i].screenRect.y);
            }
        }
        drawPlayfield(segments);
        EXPECT_FRAME_EQ(grab(), expected);
        // Clears every flag, so the next style starts with nothing lit.
        for (DisplaySegment& segment : segments) segment.lit = 0;
    }
}

TEST_F(RenderPlayfield, LaterGroupsCoverEarlierOnesWhereTheyOverlap)
{
    // The art barely overlaps, so the order shows best with each group's
    // figures painted solid in a colour of its own.
    const std::vector<std::pair<int, int>> groups = {{35, 37}, {0, 2}, {3, 25}, {26, 28}, {29, 34}, {41, 43}};
    constexpr Uint8 groupColours[][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                         {255, 255, 0}, {0, 255, 255}, {255, 255, 255}};
    // Kept so the fixture's sheet can be put back before the test copy is freed, and teardown
    // frees the real sheet.
    SDL_Surface* realSheet = sheetSurface;
    SDL_Surface* solidSheet = SDL_ConvertSurface(realSheet, realSheet->format, 0);
    ASSERT_NE(solidSheet, nullptr);
    // Images are never drawn into once in use, so both halves are painted first.
    SDL_FillRect(solidSheet, nullptr, solidSheet->format->colorkey);
    // Fills each segment's rectangle in both halves with its group's colour: red, green, blue,
    // yellow, cyan and white, in group order.
    for (size_t g = 0; g < groups.size(); ++g) {
        const Uint32 colour =
            SDL_MapRGB(solidSheet->format, groupColours[g][0], groupColours[g][1], groupColours[g][2]);
        for (int i = groups[g].first; i <= groups[g].second; ++i) {
            for (Sint16 half : {Sint16{0}, Sint16{240}}) {
                SDL_Rect rect = segments[i].sourceRect;
                rect.y = static_cast<Sint16>(rect.y + half);
                SDL_FillRect(solidSheet, &rect, colour);
            }
        }
    }
    // The drawing code and the prediction both read this fixture sheet, so both now use the solid
    // copy.
    sheetSurface = solidSheet;
    for (DisplayStyle style : bothStyles) {
        SCOPED_TRACE(styleName(style));
        useStyle(segments, style);
        drawPlayfield(segments);
        Frame expected = grab();
        for (auto [first, last] : groups) {
            for (int i = first; i <= last; ++i) {
                segments[i].lit = 1;
                paint(expected, solidSheet, segments[i].sourceRect, segments[i].screenRect.x, segments[i].screenRect.y);
            }
        }
        drawPlayfield(segments);
        EXPECT_FRAME_EQ(grab(), expected);
        // A faller on the first bounce point shows over the catcher of lane 0,
        // the left impact mark over the crashed faller of lane 0.
        EXPECT_EQ(pixel(screenSurface, 60, 170), screenIndex(0, 0, 255));
        EXPECT_EQ(pixel(screenSurface, 54, 205), screenIndex(0, 255, 255));
        for (DisplaySegment& segment : segments) segment.lit = 0;
    }
    sheetSurface = realSheet;
    SDL_FreeSurface(solidSheet);
}

// Values other than 0 and 1 are set on every segment, and the frame must stay the bare background.
TEST_F(RenderPlayfield, OnlyALitFlagOfOneCountsAsLit)
{
    for (DisplayStyle style : bothStyles) {
        SCOPED_TRACE(styleName(style));
        useStyle(segments, style);
        const Frame background = blitBackgroundDirectly();
        for (Uint8 flag : {Uint8{2}, Uint8{255}}) {
            for (DisplaySegment& segment : segments) segment.lit = flag;
            drawPlayfield(segments);
            EXPECT_FRAME_EQ(grab(), background);
        }
        for (DisplaySegment& segment : segments) segment.lit = 0;
    }
}

TEST_F(RenderPlayfield, TheKeyColourNeverReachesTheScreen)
{
    // Find where the key colour would land; if no drawn colour shares that
    // screen entry, a full frame must not contain it anywhere.
    const Uint8 keyOnScreen = translated(sheetSurface, static_cast<Uint8>(sheetSurface->format->colorkey));
    bool shared = false;
    for (const SDL_Surface* source :
         {static_cast<const SDL_Surface*>(sheetSurface), static_cast<const SDL_Surface*>(fontSurface)}) {
        for (int y = 0; y < source->h && !shared; ++y) {
            for (int x = 0; x < source->w && !shared; ++x) {
                const Uint8 index = pixel(source, x, y);
                // If any real art colour translates to that same entry, a key pixel cannot be told
                // apart from art. The search stops at the first such case, and the final check is
                // then skipped.
                shared = !isKey(source, index) && translated(source, index) == keyOnScreen;
            }
        }
    }
    for (DisplayStyle style : bothStyles) {
        SCOPED_TRACE(styleName(style));
        useStyle(segments, style);
        const Frame background = blitBackgroundDirectly();
        for (DisplaySegment& segment : segments) segment.lit = 1;
        drawPlayfield(segments);
        drawScore(screenSurface, 8888, scoreX, scoreY);
        drawText(screenSurface, "ABCDEFGHIJKLMN", 0, 60);
        drawText(screenSurface, "OPQRSTUVWXYZ -", 0, 90);
        drawText(screenSurface, "0123456789", 0, 120);
        const Frame frame = grab();
        int keyPixels = 0;
        // Only pixels that show the key entry where the bare background did not are counted, so
        // entries the background already holds are not blamed on the figures or text.
        for (size_t i = 0; i < frame.size(); ++i) keyPixels += frame[i] == keyOnScreen && background[i] != keyOnScreen;
        if (!shared) {
            EXPECT_EQ(keyPixels, 0);
        }
        for (DisplaySegment& segment : segments) segment.lit = 0;
    }
}

// The score to draw.
struct ScoreCase {
    int32_t value;
    // Pairs of a digit and the absolute screen x where its cell must land.
    std::vector<std::pair<int, int>> digitsAtX; // digit, screen x
};

class RenderScore : public GfxFixture, public testing::WithParamInterface<ScoreCase> {};

// Digit cells are 22 by 26 pixels, at x = 22 * digit and y = 170 in the sheet, and are placed 22
// pixels apart. Values below 10,000 end on x 212: 12 puts 1 at 190 and 2 at 212. Five-digit values
// start at 146, like four-digit ones, and run one step further, to 234.
TEST_P(RenderScore, DigitsAreRightAlignedInAFourDigitField)
{
    const ScoreCase& scoreCase = GetParam();
    for (DisplayStyle style : bothStyles) {
        SCOPED_TRACE(styleName(style));
        useStyle(segments, style);
        Frame expected = clearScreen();
        drawScore(screenSurface, scoreCase.value, scoreX, scoreY);
        // The digit cells come from the mono half in both styles.
        for (auto [digit, x] : scoreCase.digitsAtX) {
            const SDL_Rect cell = {static_cast<Sint16>(22 * digit), 170, 22, 26};
            EXPECT_GT(visiblePixels(sheetSurface, cell), 0) << "digit " << digit << " has no art";
            paint(expected, sheetSurface, cell, x, scoreY);
        }
        EXPECT_FRAME_EQ(grab(), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, RenderScore,
                         testing::Values(ScoreCase{0, {{0, 212}}}, ScoreCase{7, {{7, 212}}},
                                         ScoreCase{12, {{1, 190}, {2, 212}}},
                                         ScoreCase{1234, {{1, 146}, {2, 168}, {3, 190}, {4, 212}}},
                                         ScoreCase{10000, {{1, 146}, {0, 168}, {0, 190}, {0, 212}, {0, 234}}},
                                         ScoreCase{98765, {{9, 146}, {8, 168}, {7, 190}, {6, 212}, {5, 234}}}),
                         [](const testing::TestParamInfo<ScoreCase>& param) {
                             // Names each instance after its value, such as 1234.
                             return std::to_string(param.param.value);
                         });

TEST_F(RenderText, TwoLettersTakeTheirGlyphsAt22PixelSteps)
{
    Frame expected = clearScreen();
    drawText(screenSurface, "AB", 39, 30);
    // In the font, glyphs sit 21 pixels apart (A at 693, B at 714), but on screen they advance 22,
    // from 39 to 61.
    paint(expected, fontSurface, {693, 0, 21, 27}, 39, 30);
    paint(expected, fontSurface, {714, 0, 21, 27}, 61, 30);
    EXPECT_GT(visiblePixels(fontSurface, {693, 0, 21, 27}), 0);
    EXPECT_GT(visiblePixels(fontSurface, {714, 0, 21, 27}), 0);
    EXPECT_FRAME_EQ(grab(), expected);
}

TEST_F(RenderText, EmptyTextDrawsNothing)
{
    const Frame cleared = clearScreen();
    drawText(screenSurface, "", 39, 30);
    EXPECT_FRAME_EQ(grab(), cleared);
}

TEST_F(RenderText, CharactersWithoutAGlyphDrawNothingButTakeTheirPlace)
{
    // Below the blank, just past Z (the spare key column), lower case and bytes above 127.
    Frame expected = clearScreen();
    // The literal is split before B because "\xffB" would be read as one longer hex escape. A sits
    // at position 0 and B at position 6, hence 10 + 6 * 22.
    drawText(screenSurface,
             "A\x1f[\\a\xff"
             "B",
             10, 200);
    paint(expected, fontSurface, {693, 0, 21, 27}, 10, 200);
    paint(expected, fontSurface, {714, 0, 21, 27}, 10 + 6 * 22, 200);
    EXPECT_FRAME_EQ(grab(), expected);
}

TEST_F(RenderText, TextRunningOffTheScreenIsClipped)
{
    Frame expected = clearScreen();
    drawText(screenSurface, "ZZ", 300, 230);
    // The first Z glyph is at 693 + 25 * 21 = 1218. At 300, 230 it is cut at the right and bottom
    // edges, and the second Z, at 322, falls wholly off the screen.
    paint(expected, fontSurface, {1218, 0, 21, 27}, 300, 230);
    EXPECT_FRAME_EQ(grab(), expected);
}

TEST_F(RenderText, WithoutAFontNothingIsDrawn)
{
    const Frame cleared = clearScreen();
    SDL_Surface* font = fontSurface;
    // The font is restored before the comparison, so a failure still leaves teardown a surface to
    // free.
    fontSurface = nullptr;
    drawText(screenSurface, "AB", 39, 30);
    fontSurface = font;
    EXPECT_FRAME_EQ(grab(), cleared);
}

struct ClipCase {
    const char* text;
    int x, y;
};

class RenderClipping : public GfxFixture, public testing::WithParamInterface<ClipCase> {};

// Text and digits on the screen come from the screen-palette copies; onto any
// other surface SDL blits them itself. Both must give the same pixels,
// including where the screen's edges cut a glyph.
TEST_P(RenderClipping, ScreenCopyGivesTheSamePixelsAsTheLibraryBlit)
{
    const ClipCase clip = GetParam();
    useStyle(segments, Colour);
    drawPlayfield(segments);
    // A copy with the screen's format but a different surface, so drawing onto it takes SDL's own
    // blit rather than the screen-palette copies.
    SDL_Surface* other = SDL_ConvertSurface(screenSurface, screenSurface->format, 0);
    ASSERT_NE(other, nullptr);
    drawText(screenSurface, clip.text, clip.x, clip.y);
    // The score is drawn 40 rows below the text so both kinds of clipping are exercised in one
    // frame.
    drawScore(screenSurface, 90817, clip.x, clip.y + 40);
    drawText(other, clip.text, clip.x, clip.y);
    drawScore(other, 90817, clip.x, clip.y + 40);
    EXPECT_FRAME_EQ(grab(), grab(other));
    SDL_FreeSurface(other);
}

INSTANTIATE_TEST_SUITE_P(Edges, RenderClipping,
                         testing::Values(ClipCase{"AB", 39, 30}, ClipCase{"HELLO", -10, -5},
                                         ClipCase{"WORLD", -19, 100}, ClipCase{"ZZ", 305, 225},
                                         ClipCase{"XY", 290, 215}, ClipCase{"M", -30, -30}));

struct VolumeCase {
    // Style the bar is drawn in.
    DisplayStyle style;
    // Volume level; each 16 fills one box.
    int32_t level;
};

class RenderVolumeBar : public GfxFixture, public testing::WithParamInterface<VolumeCase> {};

// Colour: white frames round black centres, a full box solid white. Mono: the
// pale window would swallow white, so full boxes are ink and empty ones ink
// frames round a window-coloured centre.
TEST_P(RenderVolumeBar, ShowsOneSolidBoxPerSixteenLevels)
{
    // Set directly rather than through useStyle, because the bar does not read the segment table.
    displayStyle = GetParam().style;
    // For example, 64 gives four solid boxes and 128 gives all eight.
    const int solid = GetParam().level / 16;
    Frame expected = clearScreen();
    drawVolumeBar(GetParam().level);
    const Uint8 white = screenIndex(255, 255, 255);
    const Uint8 black = screenIndex(0, 0, 0);
    const Uint8 pale = screenIndex(204, 204, 255);
    const bool mono = displayStyle == Mono;
    // Eight 6 by 6 boxes at x = 139 + 7k and rows 226 to 231, one pixel apart. Box 0 covers x 139
    // to 144, with a 4 by 4 centre at x 140 to 143 and rows 227 to 230. Everything outside the
    // boxes must keep the clear entry.
    for (int k = 0; k < 8; ++k) {
        for (int y = 226; y < 232; ++y) {
            for (int x = 139 + 7 * k; x < 145 + 7 * k; ++x) {
                const bool centre = y > 226 && y < 231 && x > 139 + 7 * k && x < 144 + 7 * k;
                Uint8 want = mono ? black : white;
                if (centre && k >= solid) want = mono ? pale : black;
                expected[y * 320 + x] = want;
            }
        }
    }
    EXPECT_FRAME_EQ(grab(), expected);
}

INSTANTIATE_TEST_SUITE_P(Levels, RenderVolumeBar,
                         testing::Values(VolumeCase{Colour, 0}, VolumeCase{Colour, 16}, VolumeCase{Colour, 64},
                                         VolumeCase{Colour, 112}, VolumeCase{Colour, 128}, VolumeCase{Mono, 0},
                                         VolumeCase{Mono, 64}, VolumeCase{Mono, 128}));

} // namespace
