// The high-score table, its file score.dat and its page.
#pragma once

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
void saveHighScores();
int32_t topScoreGameA();
void drawHighScorePage();
