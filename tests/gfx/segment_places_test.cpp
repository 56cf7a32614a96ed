// Where every one of the 44 figures shows on the screen, found through the
// renderer: the sheet is replaced by one whose only opaque pixels fill the
// figure's own source rectangle, so the pixels a frame changes are exactly
// the figure's screen rectangle, wherever the program's table puts it.
#include "gfx/screencopy.h"
#include "gfx_fixture.h"

#include <algorithm>
#include <string>

namespace {

struct Place {
    int sx, sy, w, h; // in the mono half of the sheet
    int x, y;         // on the screen
};

// clang-format off
constexpr Place places[segmentCount] = {
    // catcher in lanes 0, 1, 2
    {0, 84, 73, 41, 31, 162}, {73, 84, 73, 41, 109, 162}, {146, 84, 73, 41, 181, 162},
    // faller at path positions 0 to 22
    {0, 0, 26, 28, 22, 50},    {26, 0, 26, 28, 33, 75},    {52, 0, 26, 28, 18, 94},    {78, 0, 26, 28, 40, 104},
    {104, 0, 26, 28, 45, 131}, {130, 0, 26, 28, 55, 160}, {156, 0, 26, 28, 65, 131},  {182, 0, 26, 28, 71, 104},
    {0, 28, 26, 28, 80, 75},   {26, 28, 26, 28, 94, 50},   {52, 28, 26, 28, 111, 75},  {78, 28, 26, 28, 115, 104},
    {104, 28, 26, 28, 121, 131}, {130, 28, 26, 28, 133, 160}, {156, 28, 26, 28, 144, 131}, {182, 28, 26, 28, 148, 104},
    {0, 56, 26, 28, 166, 79},  {26, 56, 26, 28, 183, 104}, {52, 56, 26, 28, 190, 131}, {78, 56, 26, 28, 204, 160},
    {104, 56, 26, 28, 219, 131}, {130, 56, 26, 28, 238, 108}, {156, 56, 26, 28, 250, 131},
    // crashed faller under lanes 0, 1, 2
    {0, 125, 25, 26, 54, 196}, {25, 125, 25, 26, 130, 196}, {50, 125, 25, 26, 202, 196},
    // impact marks left and right of each crash
    {0, 151, 21, 14, 34, 202},  {21, 151, 21, 14, 79, 202},  {0, 151, 21, 14, 108, 202},
    {21, 151, 21, 14, 156, 202}, {0, 151, 21, 14, 180, 202}, {21, 151, 21, 14, 226, 202},
    // first, second and third miss marker, filling from the right
    {182, 56, 19, 25, 284, 32}, {182, 56, 19, 25, 264, 32}, {182, 56, 19, 25, 244, 32},
    // scenery: left edge, bottom right, top left
    {264, 0, 38, 209, 10, 13}, {208, 0, 56, 81, 252, 134}, {115, 125, 113, 38, 31, 13},
    // labels MISS, GAME A, GAME B
    {228, 138, 36, 12, 244, 16}, {203, 229, 57, 11, 16, 222}, {263, 229, 57, 11, 250, 222},
};
// clang-format on

bool isScenery(int index) { return index >= scenerySegmentTall && index <= scenerySegmentBanner; }

// The bounding box of the pixels that differ between two frames, and whether
// every pixel inside it differs.
struct Box {
    int x = 320, y = 240, right = -1, bottom = -1;
    bool solid = true;
    std::string text() const
    {
        if (right < 0) return "nothing";
        return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(right - x + 1) + "x" +
               std::to_string(bottom - y + 1) + (solid ? "" : " with gaps");
    }
};

Box changedBox(const Frame& before, const Frame& after)
{
    Box box;
    for (int i = 0; i < 320 * 240; ++i) {
        if (before[i] == after[i]) continue;
        box.x = std::min(box.x, i % 320);
        box.y = std::min(box.y, i / 320);
        box.right = std::max(box.right, i % 320);
        box.bottom = std::max(box.bottom, i / 320);
    }
    for (int y = box.y; y <= box.bottom; ++y) {
        for (int x = box.x; x <= box.right; ++x) box.solid = box.solid && before[y * 320 + x] != after[y * 320 + x];
    }
    return box;
}

std::string expectedText(const Place& p)
{
    Box box;
    box.x = p.x;
    box.y = p.y;
    box.right = std::min(p.x + p.w, 320) - 1;
    box.bottom = std::min(p.y + p.h, 240) - 1;
    return box.text();
}

class SegmentPlaces : public GfxFixture {
  protected:
    SDL_Surface* realSheet = nullptr;
    SDL_Surface* markedSheet = nullptr;
    Uint8 key = 0;
    Uint8 mark = 0;

    void SetUp() override
    {
        GfxFixture::SetUp();
        realSheet = sheetSurface;
        // In the screen's own palette, so the mark reaches the screen unchanged.
        markedSheet = SDL_ConvertSurface(realSheet, screenSurface->format, 0);
        ASSERT_NE(markedSheet, nullptr);
        mark = unusedScreenIndex();
        key = static_cast<Uint8>(mark ^ 0x80);
        SDL_SetColorKey(markedSheet, SDL_SRCCOLORKEY, key);
        sheetSurface = markedSheet;
    }
    void TearDown() override
    {
        sheetSurface = realSheet;
        if (markedSheet != nullptr) SDL_FreeSurface(markedSheet);
        GfxFixture::TearDown();
    }

    // Only the figure's source rectangle (in the half of `style`) is opaque;
    // without a figure the sheet is all key.
    void markOnly(const Place* p, DisplayStyle style, Uint32 colour)
    {
        SDL_FillRect(markedSheet, nullptr, key);
        if (p == nullptr) {
            releaseScreenCopies();
            return;
        }
        SDL_Rect rect = {static_cast<Sint16>(p->sx), static_cast<Sint16>(p->sy + (style == Colour ? 240 : 0)),
                         static_cast<Uint16>(p->w), static_cast<Uint16>(p->h)};
        SDL_FillRect(markedSheet, &rect, colour);
        // The renderer's screen-palette copy of the sheet was made from its old pixels.
        releaseScreenCopies();
    }
};

TEST_F(SegmentPlaces, EveryLitFigureCoversExactlyItsScreenRectangle)
{
    for (DisplayStyle style : {Mono, Colour}) {
        if (displayStyle != style) toggleDisplayStyle(segments);
        drawPlayfield(segments);
        const Frame unlit = grab();
        for (int i = 0; i < segmentCount; ++i) {
            if (isScenery(i)) continue;
            SCOPED_TRACE(std::string(style == Mono ? "mono" : "colour") + " segment " + std::to_string(i));
            markOnly(&places[i], style, mark);
            segments[i].lit = 1;
            drawPlayfield(segments);
            segments[i].lit = 0;
            const Box box = changedBox(unlit, grab());
            EXPECT_EQ(box.text(), expectedText(places[i]));
        }
    }
}

TEST_F(SegmentPlaces, SceneryFiguresAreInTheBackgroundAtTheirScreenRectangles)
{
    // Composed as start-up does it, once from a sheet that is all key.
    const Uint32 red = SDL_MapRGB(markedSheet->format, 255, 0, 0);
    markOnly(nullptr, Mono, red);
    buildBackground(segments);
    drawPlayfield(segments);
    const Frame without = grab();
    for (int i = scenerySegmentTall; i <= scenerySegmentBanner; ++i) {
        SCOPED_TRACE("segment " + std::to_string(i));
        markOnly(&places[i], Mono, red);
        buildBackground(segments);
        drawPlayfield(segments);
        const Box box = changedBox(without, grab());
        EXPECT_EQ(box.text(), expectedText(places[i]));
    }
}

} // namespace
