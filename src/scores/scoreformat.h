// score.dat's bytes: ten records of a 4-byte name and a little-endian 32-bit
// score, whatever the machine's own byte order and struct layout.
#pragma once

#include "scores/highscores.h"
#include "scores/scorefile.h"

#include <cstddef>
#include <cstdint>

using FileBytes = uint8_t[scoreFileSize];

void encodeTable(const HighScoreTable& table, FileBytes& bytes);
void decodeTable(const FileBytes& bytes, HighScoreTable& table);
// Only the first 80 bytes count; what a short file lacks reads as zeros.
void parseTable(const uint8_t* data, size_t size, HighScoreTable& table);
