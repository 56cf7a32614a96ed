/*
 * Converts the ten-entry table to and from score.dat's 80 bytes, one 8-byte record per entry: the
 * name's 4 bytes as they are, then the score's bytes lowest first. Parsing pads or cuts its input
 * to 80 bytes first.
 */
#include "scores/scoreformat.h"

#include <cstring>

void encodeTable(const HighScoreTable& table, FileBytes& bytes)
{
    for (int i = 0; i < highScoreCount; ++i) {
        uint8_t* record = bytes + 8 * i;
        std::memcpy(record, table[i].name, 4);
        const uint32_t score = static_cast<uint32_t>(table[i].score);
        // A score of 300 (0x12C) is written as 2C 01 00 00.
        for (int k = 0; k < 4; ++k) record[4 + k] = static_cast<uint8_t>(score >> (8 * k));
    }
}

void decodeTable(const FileBytes& bytes, HighScoreTable& table)
{
    for (int i = 0; i < highScoreCount; ++i) {
        const uint8_t* record = bytes + 8 * i;
        std::memcpy(table[i].name, record, 4);
        uint32_t score = 0;
        for (int k = 0; k < 4; ++k) score |= static_cast<uint32_t>(record[4 + k]) << (8 * k);
        table[i].score = static_cast<int32_t>(score);
    }
}

void parseTable(const uint8_t* data, size_t size, HighScoreTable& table)
{
    FileBytes bytes = {};
    // Zero bytes of input leave every name and score zero.
    if (size > 0) std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
    decodeTable(bytes, table);
}

void parseHighScores(const uint8_t* data, size_t size) { parseTable(data, size, highScores); }
