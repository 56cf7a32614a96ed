// The high-score table, its file score.dat and its page.
#pragma once

#include <cstddef>
#include <cstdint>

struct HighScoreEntry {
    char name[4]; // three characters and a NUL
    int32_t score;
};
static_assert(sizeof(HighScoreEntry) == 8);

constexpr int highScoreCount = 10; // 0-4 Game A, 5-9 Game B
using HighScoreTable = HighScoreEntry[highScoreCount];

extern HighScoreTable highScores;
extern const HighScoreTable defaultHighScores;

void loadHighScores();
// Fills highScores from the bytes of a score.dat, as loading that file
// does: the first 80 bytes count and a shorter file reads as zeros beyond.
void parseHighScores(const uint8_t* data, size_t size);
void saveHighScores();
// Where a new score goes in the half starting at `first` (0: Game A, 5:
// Game B): below every entry with an equal score; noHighScorePlace when it
// does not beat the half's last entry.
constexpr int noHighScorePlace = -1;
int highScorePlace(const HighScoreTable& table, int first, int32_t score);
// Puts `entry` in at `place`, moving the entries below it in its half down
// one place; the half's last entry drops out, the other half stays.
void insertHighScore(HighScoreTable& table, int first, int place, const HighScoreEntry& entry);
int32_t topScoreGameA();
void drawHighScorePage();
