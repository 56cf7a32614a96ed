// The initials entry after a player's game.
#pragma once

#include <cstdint>

// 3 when the score does not earn a place (nothing changed); 1 after the
// entry has been made, saved and every button released.
int32_t enterHighScore(int32_t score);

// For a quit from outside (window closed) in the middle of an entry: saves
// the table with the letters as they stand. Does nothing when no entry
// screen is open.
void saveHighScoresIfEntryOpen();
