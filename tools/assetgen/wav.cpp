// Canonical 16-bit mono PCM WAV at 44.1 kHz, the format the game's mixer is
// opened with.
#include "sounds.h"

namespace assetgen {

namespace {

// Little-endian, low byte first; only the low 16 bits of v are written.
void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

void putTag(std::vector<uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

} // namespace

std::vector<uint8_t> wavFile(const std::vector<int16_t>& samples)
{
    const uint32_t dataBytes = uint32_t(samples.size()) * 2;
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // The RIFF size counts everything after this field: 36 header bytes plus the data.
    put32(out, dataBytes + 36);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);
    put16(out, 1);
    put32(out, 44100);
    // Byte rate is 44100 samples × 2 bytes; block align 2 and 16 bits follow.
    put32(out, 88200);
    put16(out, 2);
    put16(out, 16);
    putTag(out, "data");
    put32(out, dataBytes);
    // The cast keeps the two's-complement bit pattern of negative samples.
    for (int16_t s : samples) put16(out, uint16_t(s));
    return out;
}

} // namespace assetgen
