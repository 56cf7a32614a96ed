// The initials entry after a player's game.
#pragma once

#include <cstdint>

// 3 when the score does not earn a place (nothing changed); 1 after the
// entry has been made, saved and every button released.
int32_t enterHighScore(int32_t score);
