// Shared pieces of the asset generator: an 8-bit indexed canvas, the palette
// and the drawing helpers that every figure is made from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

// Palette entries. Every drawn colour is a 3-3-2 entry, so the game's 8-bit
// screen shows it unchanged; only the key and the window tint are exceptions.
constexpr uint8_t kBlack = 0;
constexpr uint8_t kWindow = 219; // 204,204,255: the pale LCD window
constexpr uint8_t kKey = 239;    // 255,102,255: "draw nothing here"

// 3-3-2 index from level numbers: red 0..7, green 0..7, blue 0..3.
constexpr uint8_t rgb(int r, int g, int b) { return uint8_t((r << 5) | (g << 2) | b); }

// The colours the art is painted with, named for what they are used for.
namespace col {
constexpr uint8_t black = rgb(0, 0, 0);
constexpr uint8_t white = rgb(7, 7, 3);
constexpr uint8_t grey = rgb(4, 4, 2);
constexpr uint8_t lightGrey = rgb(6, 6, 2);
constexpr uint8_t darkGrey = rgb(2, 2, 1);
constexpr uint8_t red = rgb(7, 0, 0);
constexpr uint8_t darkRed = rgb(5, 0, 0);
constexpr uint8_t maroon = rgb(3, 0, 0);
constexpr uint8_t pink = rgb(7, 5, 2);
constexpr uint8_t orange = rgb(7, 4, 0);
constexpr uint8_t yellow = rgb(7, 7, 0);
constexpr uint8_t gold = rgb(7, 6, 0);
constexpr uint8_t paleYellow = rgb(7, 7, 2);
constexpr uint8_t skin = rgb(7, 6, 2);
constexpr uint8_t tan = rgb(6, 5, 1);
constexpr uint8_t brown = rgb(4, 2, 0);
constexpr uint8_t darkBrown = rgb(2, 1, 0);
constexpr uint8_t green = rgb(0, 5, 0);
constexpr uint8_t darkGreen = rgb(0, 3, 0);
constexpr uint8_t lime = rgb(4, 7, 0);
constexpr uint8_t blue = rgb(0, 2, 3);
constexpr uint8_t navy = rgb(0, 0, 2);
constexpr uint8_t skyBlue = rgb(3, 6, 3);
constexpr uint8_t cyan = rgb(0, 7, 3);
constexpr uint8_t purple = rgb(4, 0, 2);
constexpr uint8_t violet = rgb(5, 2, 3);
constexpr uint8_t magenta = rgb(7, 0, 2);
// The acrobats' costume: colours nothing behind them uses, so they pop.
constexpr uint8_t leotard = rgb(7, 0, 2);
constexpr uint8_t tights = rgb(4, 0, 3);
constexpr uint8_t hair = rgb(2, 1, 0);
// The backdrop "behind glass": lighter, softer versions of the circus
// colours, none of them near the figures' own.
constexpr uint8_t rose = rgb(7, 4, 2);
constexpr uint8_t dustyRose = rgb(5, 2, 2);
constexpr uint8_t paleBlue = rgb(4, 5, 3);
constexpr uint8_t mistBlue = rgb(5, 5, 3);
constexpr uint8_t paleCyan = rgb(4, 7, 3);
constexpr uint8_t paleLime = rgb(6, 7, 1);
constexpr uint8_t sage = rgb(5, 6, 2);
constexpr uint8_t lilac = rgb(4, 3, 2);
constexpr uint8_t dusk = rgb(3, 2, 2);
constexpr uint8_t slate = rgb(2, 2, 2);
constexpr uint8_t clay = rgb(5, 3, 1);
} // namespace col

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    Image(int width, int height, uint8_t fill = kKey);
    uint8_t get(int x, int y) const;
    void set(int x, int y, uint8_t c); // clipped; refuses the key as a drawn colour
    void fill(int x, int y, int fw, int fh, uint8_t c);
    void blit(const Image& src, int sx, int sy, int sw, int sh, int dx, int dy); // keyed
};

// One legend entry of a text pixel map: the colour in the colour half and
// whether the pixel is inked (black) in the mono half.
struct Ink {
    char ch;
    uint8_t colour;
    bool mono;
};

// Draws a text pixel map (rows separated by newlines; '.' and ' ' are see-through).
// mono: every inked character becomes black, the others see-through.
void drawMap(Image& img, int x, int y, const std::string& map, const std::vector<Ink>& legend, bool mono);
int mapWidth(const std::string& map);
int mapHeight(const std::string& map);

// Puts a 1-pixel ring of colour c around every drawn pixel inside the rectangle.
void outline(Image& img, int x, int y, int w, int h, uint8_t c, bool diagonals = true);
// Turns every drawn pixel inside the rectangle black (mono version of colour art).
void silhouette(Image& img, int x, int y, int w, int h);
// Copies a rectangle to another place of the same image (figures repeated per lane).
void copyRect(Image& img, int sx, int sy, int w, int h, int dx, int dy);

// Filled shapes, sampled at pixel centres (coordinates in pixels, floats allowed).
void disc(Image& img, double cx, double cy, double r, uint8_t c);
void ellipse(Image& img, double cx, double cy, double rx, double ry, uint8_t c);
void thickLine(Image& img, double x0, double y0, double x1, double y1, double r, uint8_t c);
void polygon(Image& img, const std::vector<double>& xy, uint8_t c);
// Replaces one colour by another inside a rectangle (kKey as target clears).
void recolour(Image& img, int x, int y, int w, int h, uint8_t from, uint8_t to);

// Palette written into both BMP files: the 3-3-2 colours plus the key and the window tint.
void paletteRgb(int index, int& r, int& g, int& b);

// Builders.
void drawSheet(Image& sheet);
void drawFont(Image& font);
void drawAcrobats(Image& sheet);
void drawFigures(Image& sheet);
void drawScenery(Image& sheet);
void drawBackdrop(Image& sheet);
void drawLettering(Image& sheet);
void drawTitle(Image& sheet, int x, int y);

std::vector<uint8_t> bmpFile(const Image& img);

} // namespace assetgen
