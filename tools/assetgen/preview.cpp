// Playfield mock-ups: window fill, scenery, backdrop and every figure lit.
#include "preview.h"

#include <string>

namespace assetgen {

// Screen x and y for each of the 23 path poses. The pose at index k sits in sheet cell (26*(k%8),
// 28*(k/8)); for example, k=10 comes from (52, 28) and lands at (111, 75).
const int kPathScreen[23][2] = {{22, 50},   {33, 75},   {18, 94},   {40, 104},  {45, 131}, {55, 160},
                                {65, 131},  {71, 104},  {80, 75},   {94, 50},   {111, 75}, {115, 104},
                                {121, 131}, {133, 160}, {144, 131}, {148, 104}, {166, 79}, {183, 104},
                                {190, 131}, {204, 160}, {219, 131}, {238, 108}, {250, 131}};

namespace {

// Copies the w×h rectangle at sheet (sx, sy) to the screen at (x, y).
struct Seg {
    int sx, sy, w, h, x, y;
};

// Every figure at its place on the screen (mono rows of the sheet).
std::vector<Seg> figures()
{
    std::vector<Seg> s = {{0, 84, 73, 41, 31, 162}, {73, 84, 73, 41, 109, 162}, {146, 84, 73, 41, 181, 162}};
    // Path poses are laid out eight to a sheet row in 26×28 cells.
    for (int k = 0; k < 23; ++k)
        s.push_back({26 * (k % 8), 28 * (k / 8), 26, 28, kPathScreen[k][0], kPathScreen[k][1]});
    for (int l = 0; l < 3; ++l) s.push_back({25 * l, 125, 25, 26, l == 0 ? 54 : l == 1 ? 130 : 202, 196});
    const int dust[6] = {34, 79, 108, 156, 180, 226};
    // Even i uses the 21×14 cell at sheet x 0 and odd i the one at x 21, so the two puffs
    // alternate along the row.
    for (int i = 0; i < 6; ++i) s.push_back({21 * (i % 2), 151, 21, 14, dust[i], 202});
    for (int x : {284, 264, 244}) s.push_back({182, 56, 19, 25, x, 32});
    s.push_back({228, 138, 36, 12, 244, 16});
    s.push_back({203, 229, 57, 11, 16, 222});
    s.push_back({263, 229, 57, 11, 250, 222});
    return s;
}

// These rectangles are in the mono rows; drawScenery puts the colour copies of the same pieces
// exactly 240 rows lower.
const Seg kScenery[3] = {{264, 0, 38, 209, 10, 13}, {208, 0, 56, 81, 252, 134}, {115, 125, 113, 38, 31, 13}};

// dy picks the half of the sheet: 0 for the mono rows, 240 for the colour rows.
void blitSeg(Image& screen, const Image& sheet, const Seg& s, int dy)
{
    screen.blit(sheet, s.sx, s.sy + dy, s.w, s.h, s.x, s.y);
}

void score(Image& screen, const Image& sheet, int value)
{
    std::string t = std::to_string(value);
    // Right-aligns up to four digits in 22-pixel cells; 1234 starts at x 146, and 35 starts at
    // 146+44=190. Five or more digits also start at 146 and run further right.
    int x = 146 + (t.size() <= 3 ? 22 * int(4 - t.size()) : 0);
    for (char c : t) {
        // Digit d is the 22×26 cell at sheet x 22*d on row 170.
        screen.blit(sheet, 22 * (c - '0'), 170, 22, 26, x, 16);
        x += 22;
    }
}

} // namespace

Image composeMono(const Image& sheet, bool allLit)
{
    Image s(320, 240, kBlack);
    // Only the window rectangle gets the window fill; the border stays black.
    s.fill(10, 13, 304, 221, kWindow);
    for (const auto& g : kScenery) blitSeg(s, sheet, g, 0);
    if (allLit) {
        for (const auto& g : figures()) blitSeg(s, sheet, g, 0);
        score(s, sheet, 1234);
    }
    return s;
}

Image composeColour(const Image& sheet, bool allLit)
{
    Image s(320, 240, kBlack);
    s.fill(0, 0, 320, 130, rgb(6, 7, 3));
    // Later fills overwrite earlier ones, so this band covers rows 116 to 129 of the first fill.
    s.fill(0, 116, 320, 24, rgb(0, 6, 0));
    s.fill(0, 140, 320, 26, rgb(0, 6, 1));
    s.fill(0, 166, 320, 30, rgb(0, 7, 0));
    s.fill(0, 195, 320, 12, rgb(7, 5, 0));
    auto piece = [&](int sx, int sy, int w, int h, int x, int y) { s.blit(sheet, sx, sy, w, h, x, y); };
    piece(89, 410, 40, 31, 112, 46);
    piece(89, 410, 40, 31, 204, 46);
    const int mounds[5][2] = {{0, 80}, {112, 80}, {231, 80}, {50, 93}, {172, 93}};
    for (auto& m : mounds) piece(0, 410, 89, 37, m[0], m[1]);
    for (int x = 0; x < 320; x += 40) piece(168, 403, 40, 20, x, 153);
    // Stacks a 10×7 tile upward every 7 rows; from 172 down to 88 that is 13 tiles.
    for (int y = 172; y >= 88; y -= 7) piece(42, 391, 10, 7, 82, y);
    for (int y = 172; y >= 81; y -= 7) piece(42, 391, 10, 7, 188, y);
    for (int y = 172; y >= 95; y -= 7) piece(42, 391, 10, 7, 235, y);
    piece(208, 403, 55, 22, 60, 67);
    piece(208, 403, 55, 22, 166, 60);
    piece(208, 403, 55, 22, 213, 74);
    for (int x = 0; x < 320; x += 40) piece(129, 403, 39, 19, x, 177);
    s.fill(0, 212, 320, 28, rgb(0, 2, 1));
    for (int x = 0; x < 320; x += 25) s.fill(x, 208, 24, 4, rgb(5, 3, 1));
    // The colour scenery goes on after the backdrop so it is drawn over it.
    for (const auto& g : kScenery) blitSeg(s, sheet, g, 240);
    // outside the window stays black
    Image out(320, 240, kBlack);
    out.blit(s, 10, 13, 304, 221, 10, 13);
    // kKey pixels inside the window are written straight to out, so gaps in the scene show as kKey
    // rather than black.
    for (int j = 13; j < 234; ++j)
        for (int i = 10; i < 314; ++i)
            if (s.get(i, j) == kKey) out.px[size_t(j * 320 + i)] = kKey; // shows holes in the scene
    if (allLit) {
        // Figures go on after the kKey pass so that pass cannot overwrite them.
        for (const auto& g : figures()) blitSeg(out, sheet, g, 240);
        score(out, sheet, 1234);
    }
    return out;
}

std::vector<uint8_t> ppmFile(const Image& img)
{
    // Binary PPM: the header holds width, height and a maximum of 255, followed by three bytes per
    // pixel converted from palette indices by paletteRgb.
    std::string head = "P6\n" + std::to_string(img.w) + " " + std::to_string(img.h) + "\n255\n";
    std::vector<uint8_t> out(head.begin(), head.end());
    for (uint8_t p : img.px) {
        int r, g, b;
        paletteRgb(p, r, g, b);
        out.push_back(uint8_t(r));
        out.push_back(uint8_t(g));
        out.push_back(uint8_t(b));
    }
    return out;
}

} // namespace assetgen
