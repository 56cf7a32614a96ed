// The high-score page: one half of the table, as the variant chooses.
#include "gfx/render.h"
#include "platform/platform.h"
#include "rules/playfield.h"
#include "scores/highscores.h"

#include <cstdio>

void drawHighScorePage()
{
    drawText(screenSurface, "HIGH SCORES", 39, 30);
    const int first = gameState.variant == GameA ? 0 : 5;
    for (int row = 0; row < 5; ++row) {
        const HighScoreEntry& entry = highScores[first + row];
        const int y = 70 + 30 * row;

        // [D18] Only the entry's own 4 bytes, up to the first NUL; a byte the font
        // has no glyph for shows as an empty cell.
        char name[5] = {};
        for (int i = 0; i < 4 && entry.name[i] != '\0'; ++i) {
            const char c = entry.name[i];
            name[i] = (c >= ' ' && c <= 'Z') ? c : ' ';
        }
        drawText(screenSurface, name, 39, y);

        char score[16];
        std::snprintf(score, sizeof score, "%4i", static_cast<int>(entry.score));
        drawText(screenSurface, score, 189, y);
    }
}
