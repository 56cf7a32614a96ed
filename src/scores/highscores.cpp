#include "scores/highscores.h"

HighScoreTable highScores = {};
const HighScoreTable defaultHighScores = {
    {"KUV", 500}, {"DZO", 400}, {"WEP", 300}, {"MYT", 200}, {" QN", 100},
    {"KUV", 500}, {"DZO", 400}, {"WEP", 300}, {"MYT", 200}, {" QN", 100},
};

void loadHighScores() {}
void saveHighScores() {}
int32_t topScoreGameA() { return highScores[0].score; }
void drawHighScorePage() {}
