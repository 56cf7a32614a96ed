// Words and numbers: the LCD score digits, the MISS / GAME A / GAME B labels,
// the font strip and the title artwork.
#include "assetgen.h"
#include "glyphs.h"

#include <cmath>
#include <cstring>

namespace assetgen {

namespace {

// Seven-segment digits: which of a b c d e f g are lit for 0..9.
//   aaa
//  f   b
//   ggg
//  e   c
//   ddd
const char* const kSegments[10] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                   "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};

// True when pixel (x, y) of the 22x26 cell lies inside the named segment.
// Segments are 4 px thick with pointed ends and a 1-px gap at every joint.
bool inSegment(char seg, int x, int y)
{
    const double left = 3.5, right = 18.5, top = 2.0, mid = 12.5, bottom = 23.0;
    const double half = 2.0;
    double px = x + 0.5, py = y + 0.5;
    auto horiz = [&](double cy) {
        double d = std::fabs(py - cy);
        return d <= half && px >= left + d + 1.0 && px <= right - d - 1.0;
    };
    auto vert = [&](double cx, double y0, double y1) {
        double d = std::fabs(px - cx);
        return d <= half && py >= y0 + d + 1.0 && py <= y1 - d - 1.0;
    };
    switch (seg) {
    case 'a': return horiz(top);
    case 'g': return horiz(mid);
    case 'd': return horiz(bottom);
    case 'f': return vert(left, top, mid);
    case 'b': return vert(right, top, mid);
    case 'e': return vert(left, mid, bottom);
    case 'c': return vert(right, mid, bottom);
    }
    return false;
}

void drawDigits(Image& sheet)
{
    for (int d = 0; d < 10; ++d)
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 22; ++x)
                for (const char* s = kSegments[d]; *s; ++s)
                    if (inSegment(*s, x, y)) sheet.set(22 * d + x, 170 + y, kBlack);
}

// The label letters: 11 rows tall, 2-px strokes.
struct LabelLetter {
    char ch;
    const char* rows[11];
};
const LabelLetter kLabelLetters[] = {
    {'G',
     {"..#####.", ".#######", "##....##", "##......", "##......", "##..####", "##..####", "##....##", "##....##",
      ".#######", "..#####."}},
    {'A',
     {"...##...", "..####..", ".##..##.", "##....##", "##....##", "##....##", "########", "########", "##....##",
      "##....##", "##....##"}},
    {'M',
     {"##......##", "###....###", "####..####", "##.####.##", "##..##..##", "##......##", "##......##", "##......##",
      "##......##", "##......##", "##......##"}},
    {'E',
     {"#######", "#######", "##.....", "##.....", "######.", "######.", "##.....", "##.....", "##.....", "#######",
      "#######"}},
    {'B',
     {"######..", "#######.", "##...##.", "##...##.", "######..", "#######.", "##....##", "##....##", "##....##",
      "########", "#######."}},
    {'I', {"##", "##", "##", "##", "##", "##", "##", "##", "##", "##", "##"}},
    {'S',
     {".######.", "########", "##......", "##......", "#######.", ".#######", "......##", "......##", "......##",
      "########", ".######."}},
    {' ', {"...", "...", "...", "...", "...", "...", "...", "...", "...", "...", "..."}},
};

int labelWidth(const char* text, int gap)
{
    int w = 0;
    for (const char* p = text; *p; ++p)
        for (const auto& l : kLabelLetters)
            if (l.ch == *p) w += int(std::strlen(l.rows[0])) + (p[1] ? gap : 0);
    return w;
}

void drawLabel(Image& sheet, int x, int y, int boxW, const char* text, int gap, uint8_t c)
{
    int cx = x + (boxW - labelWidth(text, gap)) / 2;
    for (const char* p = text; *p; ++p)
        for (const auto& l : kLabelLetters) {
            if (l.ch != *p) continue;
            int w = int(std::strlen(l.rows[0]));
            for (int j = 0; j < 11; ++j)
                for (int i = 0; i < w; ++i)
                    if (l.rows[j][i] == '#') sheet.set(cx + i, y + j, c);
            cx += w + gap;
        }
}

void drawLabels(Image& sheet)
{
    drawLabel(sheet, 228, 138, 36, "MISS", 2, kBlack);
    drawLabel(sheet, 203, 229, 57, "GAME A", 2, kBlack);
    drawLabel(sheet, 263, 229, 57, "GAME B", 2, kBlack);
    // colour: red over the sky, yellow over the dark ring floor
    drawLabel(sheet, 228, 138 + 240, 36, "MISS", 2, col::red);
    drawLabel(sheet, 203, 229 + 240, 57, "GAME A", 2, col::yellow);
    drawLabel(sheet, 263, 229 + 240, 57, "GAME B", 2, col::yellow);
}

// One letter of the font shapes, enlarged three times.
void bigLetter(Image& img, int x, int y, char ch, uint8_t fillColour)
{
    bool g[21][15];
    glyph15x21(ch, g);
    for (int j = 0; j < 21; ++j)
        for (int i = 0; i < 15; ++i)
            if (g[j][i]) img.set(x + i, y + j, fillColour);
}

} // namespace

void drawLettering(Image& sheet)
{
    drawDigits(sheet);
    drawLabels(sheet);
}

void drawFont(Image& font)
{
    for (int c = 32; c <= 90; ++c) {
        Image cell(21, 27);
        bigLetter(cell, 3, 3, char(c), col::navy);
        outline(cell, 0, 0, 21, 27, col::white);
        font.blit(cell, 0, 0, 21, 27, 21 * (c - 32), 0);
    }
}

void drawTitle(Image& sheet, int atX, int atY)
{
    Image t(156, 62);
    // marquee panel: deep blue with a gold frame studded with light bulbs
    t.fill(0, 0, 156, 62, col::black);
    t.fill(1, 1, 154, 60, col::gold);
    t.fill(5, 5, 146, 52, col::navy);
    // marquee bulbs every 8 px around the frame, red and white by turns
    int k = 0;
    for (int x = 4; x <= 152; x += 8, ++k) {
        disc(t, x + 0.5, 3.5, 1.6, k % 2 ? col::white : col::red);
        disc(t, x + 0.5, 58.5, 1.6, k % 2 ? col::red : col::white);
    }
    for (int y = 11; y <= 51; y += 8, ++k) {
        disc(t, 3.5, y + 0.5, 1.6, k % 2 ? col::white : col::red);
        disc(t, 152.5, y + 0.5, 1.6, k % 2 ? col::red : col::white);
    }
    Image words(156, 62);
    const char* top = "BIG TOP";
    for (int i = 0; top[i]; ++i) bigLetter(words, 15 + i * 18, 7, top[i], col::red);
    const char* bottom = "BOUNCE";
    const uint8_t hues[6] = {col::yellow, col::cyan, col::lime, col::orange, col::pink, col::yellow};
    for (int i = 0; bottom[i]; ++i) bigLetter(words, 25 + i * 18, 33 + (i % 2 ? -1 : 1), bottom[i], hues[i]);
    outline(words, 0, 0, 156, 62, col::white);
    // a dark drop shadow lifts the words off the panel
    for (int y = 61; y >= 1; --y)
        for (int x = 155; x >= 1; --x)
            if (words.get(x, y) == kKey && words.get(x - 1, y - 1) == col::white) t.set(x, y, col::black);
    t.blit(words, 0, 0, 156, 62, 0, 0);
    sheet.blit(t, 0, 0, 156, 62, atX, atY);
}

} // namespace assetgen
