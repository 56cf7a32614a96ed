// The initials entry after a player's game.
#pragma once

#include <cstdint>

// How the initials entry ended; the mode controller goes on from it.
enum class EntryResult : int32_t {
    Entered = 1, // the entry was made and saved, and every button is released
    NoPlace = 3, // the score earns no place: nothing changed, nothing drawn
};

EntryResult enterHighScore(int32_t score);

// A player's game has begun (after its reset): from the moment it ends until
// its entry closes, a quit keeps the score it earned.
void notePlayerGameStarted();

// For a quit from outside (window closed, SIGINT, SIGTERM): once a player's
// game is over, saves the table with its score as the entry stands, with
// "AAA" before the entry screen has opened. Does nothing in play, when the
// score earns no place, and once the entry is closed.
void saveEarnedScoreOnQuit();
