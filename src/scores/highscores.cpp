// The high-score table: its ten entries in memory, the built-in table, and
// where a new score goes in a half.
#include "scores/highscores.h"

HighScoreTable highScores = {};
const HighScoreTable defaultHighScores = {
    {"KUV", 500}, {"DZO", 400}, {"WEP", 300}, {"MYT", 200}, {" QN", 100},
    {"KUV", 500}, {"DZO", 400}, {"WEP", 300}, {"MYT", 200}, {" QN", 100},
};

int highScorePlace(const HighScoreTable& table, int first, int32_t score)
{
    int place = first + 4;
    if (score <= table[place].score) return noHighScorePlace;
    while (place > first && score > table[place - 1].score) --place;
    return place;
}

void insertHighScore(HighScoreTable& table, int first, int place, const HighScoreEntry& entry)
{
    // Lowest first, so each entry moves whole into the place below.
    for (int i = first + 4; i > place; --i) table[i] = table[i - 1];
    table[place] = entry;
}

int32_t topScoreGameA() { return highScores[0].score; }
