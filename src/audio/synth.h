// The game's four sounds, synthesised, and their WAV images: the asset
// generator writes them to assets/*.wav, and the browser page makes them at
// start-up rather than download them (the synthesis is a few kilobytes, the
// samples hundreds).
#pragma once

#include <cstdint>
#include <vector>

namespace synth {

std::vector<uint8_t> wavFile(const std::vector<int16_t>& samples);

std::vector<int16_t> tickSound();
std::vector<int16_t> bounceSound();
std::vector<int16_t> alarmSound();
std::vector<int16_t> jingleSound();

} // namespace synth
