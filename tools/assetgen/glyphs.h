// The shared 5x7 letter shapes and their smoothed three-times enlargement.
#pragma once

namespace assetgen {

extern const char* const kGlyphs5x7[59][7];
void glyph15x21(char ch, bool out[21][15]);

} // namespace assetgen
