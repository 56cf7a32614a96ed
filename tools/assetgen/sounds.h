// The four sounds and their WAV images. Apart from the rest of the generator,
// because the browser build makes its sounds at start-up from this code
// rather than download them: the synthesis is a few kilobytes, the samples
// hundreds.
#pragma once

#include <cstdint>
#include <vector>

namespace assetgen {

std::vector<uint8_t> wavFile(const std::vector<int16_t>& samples);

std::vector<int16_t> tickSound();
std::vector<int16_t> bounceSound();
std::vector<int16_t> alarmSound();
std::vector<int16_t> jingleSound();

} // namespace assetgen
