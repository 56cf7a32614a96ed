// Helpers for tests that touch score.dat: a fresh working directory per
// case, and plain reads and writes of what lies on disk.
#pragma once

#include "common/scratch_dir.h"
#include "scores/highscores.h"
#include "scores/scorefile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

inline void writeFile(const char* name, const std::string& bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The bytes of a regular file, or nothing when there is no such file.
inline std::optional<std::string> readFile(const char* name)
{
    struct stat info;
    if (lstat(name, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names in the working directory, sorted.
inline std::vector<std::string> directoryNames()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// What the file holds for a table: per entry 4 name bytes and the score
// least significant byte first.
inline std::string fileBytesOf(const HighScoreTable& table)
{
    std::string bytes;
    for (const HighScoreEntry& entry : table) {
        bytes.append(entry.name, 4);
        const auto score = static_cast<uint32_t>(entry.score);
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<char>((score >> (8 * k)) & 0xff));
    }
    return bytes;
}

inline std::string tableBytes() { return fileBytesOf(highScores); }

using Half = std::initializer_list<HighScoreEntry>;
inline const Half builtInHalf = {{"KUV", 500}, {"DZO", 400}, {"WEP", 300}, {"MYT", 200}, {" QN", 100}};

// What the file holds for a table of these two halves of five entries.
inline std::string halvesBytes(Half gameA, Half gameB)
{
    HighScoreTable table = {};
    std::copy(gameA.begin(), gameA.end(), table);
    std::copy(gameB.begin(), gameB.end(), table + 5);
    return fileBytesOf(table);
}

// The built-in table as the file must hold it, written out by hand.
inline const std::string defaultFileBytes("KUV\0\xf4\x01\0\0"
                                          "DZO\0\x90\x01\0\0"
                                          "WEP\0\x2c\x01\0\0"
                                          "MYT\0\xc8\0\0\0"
                                          " QN\0\x64\0\0\0"
                                          "KUV\0\xf4\x01\0\0"
                                          "DZO\0\x90\x01\0\0"
                                          "WEP\0\x2c\x01\0\0"
                                          "MYT\0\xc8\0\0\0"
                                          " QN\0\x64\0\0\0",
                                          80);

inline int countLines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }
