// The three scenery pieces printed on both backgrounds: the take-off tower at
// the left, the landing wagon at the bottom right and the big-top valance.
#include "assetgen.h"

#include <initializer_list>

namespace assetgen {

namespace {

// Mono version of colour art: ink everywhere except the listed colours.
void toMono(Image& fig, std::initializer_list<uint8_t> clear)
{
    for (auto& p : fig.px) {
        if (p == kKey) continue;
        bool isClear = false;
        for (uint8_t c : clear) isClear = isClear || p == c;
        p = isClear ? kKey : kBlack;
    }
}

void star(Image& img, double cx, double cy, double r, uint8_t c)
{
    std::vector<double> pts;
    const double s[10][2] = {{0, -1},  {0.24, -0.33}, {0.95, -0.31}, {0.38, 0.12},   {0.59, 0.81},
                             {0, 0.4}, {-0.59, 0.81}, {-0.38, 0.12}, {-0.95, -0.31}, {-0.24, -0.33}};
    for (auto& p : s) {
        pts.push_back(cx + p[0] * r);
        pts.push_back(cy + p[1] * r);
    }
    polygon(img, pts, c);
}

// A ladder mast at the far left with the two take-off decks jutting out to
// the right on struts; the space right of the mast stays open so the
// acrobats standing and leaping there read clearly.
Image tower()
{
    Image f(38, 209);
    // pennant on top of the mast
    f.fill(2, 8, 2, 8, col::clay);
    polygon(f, {4, 8, 20, 12, 4, 17}, col::rose);
    polygon(f, {4, 8, 20, 12, 4, 11}, col::sage);
    disc(f, 3, 7, 2.0, col::paleLime);
    // the mast: two rails with rungs, from the top down to the drum
    for (int y = 16; y < 194; ++y) {
        f.set(0, y, col::rose);
        f.set(1, y, col::rose);
        f.set(6, y, col::rose);
        f.set(7, y, col::rose);
    }
    for (int y = 19; y < 193; y += 5) f.fill(2, y, 4, 1, col::tan);
    // high deck with its strut and railing post
    f.fill(0, 65, 38, 3, col::paleBlue);
    f.fill(0, 68, 38, 1, col::paleLime);
    thickLine(f, 7.5, 92, 31, 69.5, 1.0, col::clay);
    // low deck
    f.fill(0, 109, 35, 3, col::paleBlue);
    f.fill(0, 112, 35, 1, col::paleLime);
    thickLine(f, 7.5, 134, 28, 113.5, 1.0, col::clay);
    // braced lower section beside the mast
    for (int y = 140; y < 193; ++y) f.fill(17, y, 2, 1, col::rose);
    for (int y = 140; y < 180; y += 14) {
        thickLine(f, 8, y, 17, y + 14, 0.6, col::clay);
        thickLine(f, 17, y, 8, y + 14, 0.6, col::clay);
    }
    f.fill(8, 138, 11, 2, col::paleBlue);
    // drum pedestal on the ring floor, short enough to leave the GAME A label clear
    f.fill(0, 193, 22, 12, col::rose);
    f.fill(0, 193, 22, 2, col::paleLime);
    f.fill(0, 203, 22, 2, col::paleLime);
    star(f, 11, 199, 4.0, col::white);
    outline(f, 0, 0, 38, 209, col::black);
    return f;
}

// The landing wagon. Its left side stands a little in from the piece's edge
// so that the clown of the right-hand catcher keeps clear of it.
Image wagon()
{
    Image f(56, 81);
    // flag on the wagon roof post
    f.fill(48, 3, 2, 20, col::clay);
    polygon(f, {47, 4, 36, 8, 47, 12}, col::white);
    // soft landing cushion spilling over the rim
    for (int i = 0; i < 6; ++i) disc(f, 9 + i * 7.8, 22.5, 4.2, i % 2 ? col::paleCyan : col::tan);
    // body: rose box with pale trim and a blue star panel
    f.fill(4, 24, 51, 38, col::rose);
    f.fill(4, 24, 51, 3, col::tan);
    f.fill(4, 59, 51, 3, col::tan);
    f.fill(10, 31, 37, 24, col::paleBlue);
    f.fill(11, 32, 35, 22, col::mistBlue);
    star(f, 28.5, 43, 9.5, col::white);
    for (int x = 6; x < 54; x += 45) f.fill(x, 28, 2, 30, col::tan);
    // wheels with spokes
    for (double wx : {14.5, 42.5}) {
        disc(f, wx, 70.5, 9.5, col::slate);
        disc(f, wx, 70.5, 7.5, col::tan);
        for (int a = 0; a < 4; ++a) {
            const double d[4][2] = {{1, 0}, {0, 1}, {0.7, 0.7}, {0.7, -0.7}};
            thickLine(f, wx - d[a][0] * 7, 70.5 - d[a][1] * 7, wx + d[a][0] * 7, 70.5 + d[a][1] * 7, 0.6, col::slate);
        }
        disc(f, wx, 70.5, 2.0, col::rose);
    }
    outline(f, 0, 0, 56, 81, col::black);
    return f;
}

// The big top's edge: a rope rail, a rose and white drape whose every stripe
// ends in a rounded tongue, and a string of pennants.
Image valance()
{
    Image f(113, 38);
    f.fill(0, 0, 113, 3, col::tan);
    for (int x = 1; x < 113; x += 4) f.set(x, 1, col::clay);
    for (int k = 0; k * 7 < 113; ++k) {
        uint8_t c = k % 2 ? col::white : col::rose;
        int x0 = k * 7;
        f.fill(x0, 3, 7, 13, c);
        ellipse(f, x0 + 3.5, 16, 3.5, 3.6, c);
    }
    thickLine(f, 0, 24, 113, 24, 0.6, col::clay);
    const uint8_t flags[4] = {col::paleBlue, col::paleLime, col::sage, col::paleCyan};
    for (int i = 0; i < 10; ++i) {
        double x = 3 + i * 11.2;
        polygon(f, {x, 24.5, x + 8, 24.5, x + 4, 35}, flags[i % 4]);
    }
    outline(f, 0, 0, 113, 38, col::black);
    return f;
}

} // namespace

void drawScenery(Image& sheet)
{
    Image t = tower(), w = wagon(), v = valance();
    sheet.blit(t, 0, 0, t.w, t.h, 264, 240);
    sheet.blit(w, 0, 0, w.w, w.h, 208, 240);
    sheet.blit(v, 0, 0, v.w, v.h, 115, 365);
    toMono(t, {col::white, col::tan, col::paleLime});
    toMono(w, {col::tan, col::mistBlue, col::paleCyan});
    toMono(v, {col::white, col::tan, col::paleLime, col::paleCyan});
    sheet.blit(t, 0, 0, t.w, t.h, 264, 0);
    sheet.blit(w, 0, 0, w.w, w.h, 208, 0);
    sheet.blit(v, 0, 0, v.w, v.h, 115, 125);
}

} // namespace assetgen
