// The image format the game embeds: 8-bit BMP, rows stored top row first.
// (The WAV images are written in wav.cpp.)
#include "assetgen.h"

namespace assetgen {

static void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

static void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

std::vector<uint8_t> bmpFile(const Image& img)
{
    const uint32_t pixelBytes = uint32_t(img.w) * uint32_t(img.h);
    std::vector<uint8_t> out;
    out.reserve(1078 + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    put32(out, 1078 + pixelBytes);
    put32(out, 0);
    put32(out, 1078);
    put32(out, 40);
    put32(out, uint32_t(img.w));
    put32(out, uint32_t(img.h)); // positive, although rows go top first: the game reads the array as is
    put16(out, 1);
    put16(out, 8);
    put32(out, 0);
    put32(out, pixelBytes);
    put32(out, 2835); // 72 dpi
    put32(out, 2835);
    put32(out, 256);
    put32(out, 0);
    for (int i = 0; i < 256; ++i) {
        int r, g, b;
        paletteRgb(i, r, g, b);
        out.push_back(uint8_t(b));
        out.push_back(uint8_t(g));
        out.push_back(uint8_t(r));
        out.push_back(0);
    }
    out.insert(out.end(), img.px.begin(), img.px.end());
    return out;
}

} // namespace assetgen
