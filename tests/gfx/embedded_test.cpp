// The compiled-in images are read in place by SDL, so their pixel arrays must
// sit where an alignment-sensitive CPU can read them as words.
#include "assets/embedded.h"
#include "gfx/images.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

uint32_t littleEndian32(const unsigned char* bytes)
{
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

uintptr_t address(const unsigned char* bytes) { return reinterpret_cast<uintptr_t>(bytes); }

TEST(EmbeddedAssets, BmpPixelsAreFourByteAligned)
{
    const struct {
        const char* name;
        const unsigned char* file;
        size_t size;
        int width;
        int height;
    } images[] = {{"sheet", sheetBmp, sheetBmpSize, sheetWidth, sheetHeight},
                  {"font", fontBmp, fontBmpSize, fontWidth, fontHeight}};
    for (const auto& image : images) {
        SCOPED_TRACE(image.name);
        ASSERT_EQ(image.file[0], 'B');
        ASSERT_EQ(image.file[1], 'M');
        // The surfaces are made at this fixed offset, so the header must agree.
        ASSERT_EQ(littleEndian32(image.file + 10), static_cast<uint32_t>(bmpPixelOffset));
        EXPECT_EQ(image.size, static_cast<size_t>(bmpPixelOffset + image.width * image.height));
        EXPECT_EQ(address(image.file + bmpPixelOffset) % 4, 0u);
    }
}

TEST(EmbeddedAssets, SoundsStartFourByteAligned)
{
    // The samples follow a 44-byte header, so an aligned start aligns them.
    for (const unsigned char* file : {tickWav, bounceWav, alarmWav, jingleWav}) {
        EXPECT_EQ(address(file) % 4, 0u);
        EXPECT_EQ(littleEndian32(file + 36), 0x61746164u); // "data" at byte 36
    }
}

} // namespace
