// Mock-ups of the two playfields, composed the way the game composes them,
// so the art can be judged in place without running the game.
#pragma once

#include "assetgen.h"

namespace assetgen {

// Screen x, y of the path figure at each position.
extern const int kPathScreen[23][2];

Image composeMono(const Image& sheet, bool allLit);
Image composeColour(const Image& sheet, bool allLit);
std::vector<uint8_t> ppmFile(const Image& img);

} // namespace assetgen
