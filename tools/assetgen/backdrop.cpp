// The six backdrop pieces the colour scene is tiled from: tents across the
// back, balloons in the sky, striped tent poles with pennants, the crowd in
// the stands and the ring fence.
#include "assetgen.h"

#include <cmath>

namespace assetgen {

namespace {

// Barber-striped pole, 10x7, stacked into the three tent poles.
void columnTile(Image& s, int x, int y)
{
    for (int j = 0; j < 7; ++j) {
        s.set(x + 2, y + j, col::slate);
        s.set(x + 7, y + j, col::slate);
        for (int i = 3; i < 7; ++i) s.set(x + i, y + j, ((i + j) % 7) < 3 ? col::rose : col::white);
    }
}

// Pole top: gold knob and a long pennant with a star, streaming right. Its
// pole section lies right over the column tiles below it, stripes in step:
// each cap sits 22 px left of its column and whole tiles above it.
void columnCap(Image& s, int x, int y)
{
    Image f(55, 22);
    for (int j = 4; j < 22; ++j)
        for (int i = 25; i < 29; ++i) f.set(i, j, ((i + j + 6) % 7) < 3 ? col::rose : col::white);
    polygon(f, {29, 4.5, 52, 8.5, 29, 14.5}, col::paleBlue);
    polygon(f, {29, 4.5, 52, 8.5, 29, 7.5}, col::paleCyan);
    disc(f, 35, 9.3, 2.3, col::white);
    polygon(f, {24, 6, 11, 9, 24, 12}, col::paleLime);
    disc(f, 27, 3, 2.6, col::tan);
    outline(f, 0, 0, 55, 22, col::slate);
    s.blit(f, 0, 0, 55, 22, x, y);
}

// A striped big-top tent: bell-shaped roof, scalloped eaves, canvas wall.
void tent(Image& s, int x, int y)
{
    Image f(89, 37);
    const double cx = 44.5;
    for (int j = 0; j < 37; ++j)
        for (int i = 0; i < 89; ++i) {
            double px = i + 0.5, py = j + 0.5;
            if (py >= 4 && py < 27) {
                double t = (py - 4) / 23.0;
                double hw = 2.5 + 41.5 * std::pow(t, 0.7);
                double u = (px - cx) / hw;
                if (std::fabs(u) <= 1.0) {
                    int stripe = int(std::floor((u + 1.0) * 5.0));
                    f.set(i, j, stripe % 2 ? col::white : col::rose);
                }
            } else if (py >= 27 && py < 37 && px >= 4 && px <= 85) {
                f.set(i, j, ((i - 4) / 9) % 2 ? col::mistBlue : col::paleCyan);
            }
        }
    // scalloped eaves
    for (int k = 0; k < 9; ++k) disc(f, 6.5 + k * 9.5, 27.5, 4.2, k % 2 ? col::rose : col::paleBlue);
    // dark doorway and a flag on the peak
    polygon(f, {36, 37, 44.5, 30, 53, 37}, col::slate);
    f.fill(44, 0, 1, 5, col::slate);
    polygon(f, {45, 0, 51, 1.5, 45, 3}, col::paleLime);
    outline(f, 0, 0, 89, 37, col::slate);
    s.blit(f, 0, 0, 89, 37, x, y);
}

// Three balloons on strings, drifting over the tents.
void balloons(Image& s, int x, int y)
{
    Image f(40, 31);
    thickLine(f, 12, 13, 20, 29, 0.5, col::slate);
    thickLine(f, 28, 11, 20, 29, 0.5, col::slate);
    thickLine(f, 20, 16, 20, 29, 0.5, col::slate);
    ellipse(f, 11, 8, 6, 7, col::rose);
    ellipse(f, 29, 7, 6, 7, col::paleBlue);
    ellipse(f, 20, 12, 6, 7, col::paleLime);
    f.fill(8, 4, 2, 2, col::white);
    f.fill(26, 3, 2, 2, col::white);
    f.fill(17, 8, 2, 2, col::white);
    outline(f, 0, 0, 40, 31, col::slate);
    s.blit(f, 0, 0, 40, 31, x, y);
}

// Two tiers of spectators on dark benches; the 40-px tile repeats seamlessly.
void crowd(Image& s, int x, int y)
{
    Image f(40, 20);
    f.fill(0, 0, 40, 20, col::lilac);
    f.fill(0, 9, 40, 1, col::dusk);
    f.fill(0, 19, 40, 1, col::dusk);
    const uint8_t shirts[5] = {col::rose, col::paleLime, col::paleCyan, col::sage, col::paleBlue};
    const uint8_t faces[3] = {col::tan, col::clay, col::tan};
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 5; ++k) {
            int px = k * 8 + (row ? 4 : 0);
            int py = row * 10;
            // x wraps modulo 40 so the figure cut at the edge continues on the next tile
            uint8_t shirt = shirts[(k * 3 + row * 2) % 5];
            for (int dx = 0; dx < 6; ++dx)
                for (int dy = 5; dy < 9; ++dy) f.set((px + dx) % 40, py + dy, shirt);
            for (int dx = 1; dx < 5; ++dx)
                for (int dy = 1; dy < 5; ++dy)
                    if (!((dx == 1 || dx == 4) && (dy == 1 || dy == 4)))
                        f.set((px + dx) % 40, py + dy, faces[(k + row) % 3]);
        }
    s.blit(f, 0, 0, 40, 20, x, y);
}

// The ring fence: a red curb panel between gold rails, star in the middle.
void ringFence(Image& s, int x, int y)
{
    Image f(39, 19);
    f.fill(0, 0, 39, 19, col::rose);
    f.fill(0, 0, 39, 3, col::paleLime);
    f.fill(0, 1, 39, 1, col::sage);
    f.fill(0, 16, 39, 3, col::paleLime);
    f.fill(0, 3, 39, 1, col::dustyRose);
    f.fill(0, 15, 39, 1, col::dustyRose);
    f.fill(0, 0, 2, 19, col::dustyRose);
    f.fill(37, 0, 2, 19, col::dustyRose);
    const double pts[10][2] = {{0, -1},  {0.24, -0.33}, {0.95, -0.31}, {0.38, 0.12},   {0.59, 0.81},
                               {0, 0.4}, {-0.59, 0.81}, {-0.38, 0.12}, {-0.95, -0.31}, {-0.24, -0.33}};
    std::vector<double> star;
    for (auto& p : pts) {
        star.push_back(19.5 + p[0] * 6.5);
        star.push_back(9.6 + p[1] * 6.5);
    }
    polygon(f, star, col::paleCyan);
    s.blit(f, 0, 0, 39, 19, x, y);
}

} // namespace

void drawBackdrop(Image& sheet)
{
    columnTile(sheet, 42, 391);
    ringFence(sheet, 129, 403);
    crowd(sheet, 168, 403);
    columnCap(sheet, 208, 403);
    tent(sheet, 0, 410);
    balloons(sheet, 89, 410);
}

} // namespace assetgen
