// Canvas, palette and the text-pixel-map reader.
#include "assetgen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace assetgen {

// A new canvas is filled with the key unless another colour is given, so every pixel starts as
// "nothing drawn" for blit, outline and silhouette.
Image::Image(int width, int height, uint8_t fillColour)
    : w(width), h(height), px(size_t(width) * size_t(height), fillColour)
{
}

uint8_t Image::get(int x, int y) const
{
    // Reads outside the canvas return the key, so outline's neighbour test and keyed blit treat
    // the border as empty without their own bounds checks.
    if (x < 0 || y < 0 || x >= w || y >= h) return kKey;
    return px[size_t(y) * size_t(w) + size_t(x)];
}

void Image::set(int x, int y, uint8_t c)
{
    // Writes outside the canvas are dropped silently; this clipping lets shapes and blitted
    // figures hang over an edge.
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    if (c == kKey) {
        // The key must only ever come from "nothing drawn"; a figure painting it is a bug.
        std::fprintf(stderr, "assetgen: key colour drawn at %d,%d\n", x, y);
        std::exit(1);
    }
    px[size_t(y) * size_t(w) + size_t(x)] = c;
}

void Image::fill(int x, int y, int fw, int fh, uint8_t c)
{
    for (int j = y; j < y + fh; ++j)
        for (int i = x; i < x + fw; ++i) set(i, j, c);
}

void Image::blit(const Image& src, int sx, int sy, int sw, int sh, int dx, int dy)
{
    for (int j = 0; j < sh; ++j)
        for (int i = 0; i < sw; ++i) {
            // Key pixels of the source are skipped, so whatever is already underneath shows
            // through; set still clips at the destination.
            uint8_t c = src.get(sx + i, sy + j);
            if (c != kKey) set(dx + i, dy + j, c);
        }
}

static std::vector<std::string> rowsOf(const std::string& map)
{
    std::vector<std::string> rows;
    std::string cur;
    for (char ch : map) {
        if (ch == '\n') {
            rows.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    // A last row with no trailing newline is kept, but the empty piece after a final newline is
    // not, so "ab\ncd\n" gives two rows.
    if (!cur.empty()) rows.push_back(cur);
    // Raw string literals start with a newline; drop leading empty rows.
    while (!rows.empty() && rows.front().empty()) rows.erase(rows.begin());
    return rows;
}

int mapWidth(const std::string& map)
{
    size_t w = 0;
    // Width is that of the longest row, so a ragged map measures by its widest line.
    for (const auto& r : rowsOf(map)) w = r.size() > w ? r.size() : w;
    return int(w);
}

int mapHeight(const std::string& map) { return int(rowsOf(map).size()); }

void drawMap(Image& img, int x, int y, const std::string& map, const std::vector<Ink>& legend, bool mono)
{
    auto rows = rowsOf(map);
    for (size_t j = 0; j < rows.size(); ++j)
        for (size_t i = 0; i < rows[j].size(); ++i) {
            char ch = rows[j][i];
            if (ch == '.' || ch == ' ') continue;
            const Ink* ink = nullptr;
            // The loop does not stop at the first match, so with duplicate characters the last
            // legend entry wins.
            for (const auto& e : legend)
                if (e.ch == ch) ink = &e;
            if (!ink) {
                std::fprintf(stderr, "assetgen: no legend entry for '%c'\n", ch);
                std::exit(1);
            }
            // In mono, entries whose mono flag is false draw nothing and the pixel stays
            // see-through.
            if (mono) {
                if (ink->mono) img.set(x + int(i), y + int(j), kBlack);
            } else {
                img.set(x + int(i), y + int(j), ink->colour);
            }
        }
}

void outline(Image& img, int x, int y, int w, int h, uint8_t c, bool diagonals)
{
    // Ring pixels are marked first and painted only after the scan, so a freshly painted ring
    // pixel never counts as a neighbour and thickens the ring.
    std::vector<uint8_t> add(size_t(w) * size_t(h), 0);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            if (img.get(x + i, y + j) != kKey) continue;
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (!diagonals && dx != 0 && dy != 0) continue;
                    int nx = i + dx, ny = j + dy;
                    // Neighbours outside the rectangle are ignored, so art touching the
                    // rectangle's edge gets no ring across that edge.
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    uint8_t n = img.get(x + nx, y + ny);
                    // Neighbours already in colour c do not count, so a second pass with the same
                    // colour adds no further ring, and art drawn in c itself gets none.
                    if (n != kKey && n != c) near = true;
                }
            if (near) add[size_t(j) * size_t(w) + size_t(i)] = 1;
        }
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (add[size_t(j) * size_t(w) + size_t(i)]) img.set(x + i, y + j, c);
}

void silhouette(Image& img, int x, int y, int w, int h)
{
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (img.get(x + i, y + j) != kKey) img.set(x + i, y + j, kBlack);
}

void copyRect(Image& img, int sx, int sy, int w, int h, int dx, int dy)
{
    Image tmp(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) tmp.px[size_t(j * w + i)] = img.get(sx + i, sy + j);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) img.px[size_t((dy + j) * img.w + dx + i)] = tmp.px[size_t(j * w + i)];
}

void paletteRgb(int index, int& r, int& g, int& b)
{
    // The key and the window tint are tested before the 3-3-2 formula, so those two indices get
    // their own RGB instead of the formula's.
    if (index == kKey) {
        r = 255, g = 102, b = 255;
    } else if (index == kWindow) {
        r = 204, g = 204, b = 255;
    } else {
        // The 8-bit screen's default palette: each bit field widened to 8 bits
        // by repeating its bits (red 5 -> 10110110 = 182), so a sheet colour
        // reaches the screen unchanged.
        const int r3 = index >> 5, g3 = (index >> 2) & 7, b2 = index & 3;
        // Worked example: level 3 gives 96 | 12 | 1 = 109, and level 7 gives 224 | 28 | 3 = 255,
        // so full level reaches full intensity.
        r = (r3 << 5) | (r3 << 2) | (r3 >> 1);
        g = (g3 << 5) | (g3 << 2) | (g3 >> 1);
        // Blue has only two bits; multiplying by 0x55 spreads 0..3 evenly to 0, 85, 170, 255.
        b = b2 * 0x55;
    }
}

} // namespace assetgen

namespace assetgen {

void disc(Image& img, double cx, double cy, double r, uint8_t c) { ellipse(img, cx, cy, r, r, c); }

void ellipse(Image& img, double cx, double cy, double rx, double ry, uint8_t c)
{
    // The scan box is padded by one pixel on each side because int() truncates toward zero; a
    // pixel is filled when its centre lies inside.
    for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; ++y)
        for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; ++x) {
            double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) img.set(x, y, c);
        }
}

void thickLine(Image& img, double x0, double y0, double x1, double y1, double r, uint8_t c)
{
    double vx = x1 - x0, vy = y1 - y0, l2 = vx * vx + vy * vy;
    int xa = int(std::min(x0, x1) - r) - 1, xb = int(std::max(x0, x1) + r) + 1;
    int ya = int(std::min(y0, y1) - r) - 1, yb = int(std::max(y0, y1) + r) + 1;
    for (int y = ya; y <= yb; ++y)
        for (int x = xa; x <= xb; ++x) {
            double px = x + 0.5 - x0, py = y + 0.5 - y0;
            // t projects the pixel centre onto the segment and is clamped to 0..1, giving rounded
            // ends; a zero-length line becomes a disc of radius r around its start.
            double t = l2 > 0 ? (px * vx + py * vy) / l2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            double dx = px - t * vx, dy = py - t * vy;
            if (dx * dx + dy * dy <= r * r) img.set(x, y, c);
        }
}

void polygon(Image& img, const std::vector<double>& xy, uint8_t c)
{
    size_t n = xy.size() / 2;
    double minY = 1e9, maxY = -1e9, minX = 1e9, maxX = -1e9;
    for (size_t i = 0; i < n; ++i) {
        minX = std::min(minX, xy[2 * i]);
        maxX = std::max(maxX, xy[2 * i]);
        minY = std::min(minY, xy[2 * i + 1]);
        maxY = std::max(maxY, xy[2 * i + 1]);
    }
    for (int y = int(minY) - 1; y <= int(maxY) + 1; ++y)
        for (int x = int(minX) - 1; x <= int(maxX) + 1; ++x) {
            double px = x + 0.5, py = y + 0.5;
            bool in = false;
            // Even-odd test: j starts at the last vertex so the closing edge is included, and each
            // edge crossing the row to the right of the centre flips the state.
            for (size_t i = 0, j = n - 1; i < n; j = i++) {
                double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
                // The y test guarantees yi and yj differ, so the division is never by zero.
                if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
            }
            if (in) img.set(x, y, c);
        }
}

void recolour(Image& img, int x, int y, int w, int h, uint8_t from, uint8_t to)
{
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (img.get(i, j) == from) {
                // set refuses the key, so clearing writes it straight into px.
                if (to == kKey)
                    img.px[size_t(j * img.w + i)] = kKey;
                else
                    img.set(i, j, to);
            }
}

} // namespace assetgen
