// What two copies of the game saving in one directory do with each other's
// new scores.
#pragma once

#include "scores/highscores.h"

// The file now holds `onDisk`; this copy last saw `lastSeen` there and holds
// `mine`. Where a half of the file differs from `lastSeen`, someone else has
// saved meanwhile: that half of `mine` becomes the file's, with this copy's
// own new scores (the entries the file did not hold when last seen) put in
// again as the entry puts in a new score, best first, so that they go below
// equal scores saved before them. Halves nobody else changed stay exactly as
// `mine` holds them.
void takeInScoresSavedMeanwhile(HighScoreTable& mine, const HighScoreTable& lastSeen, const HighScoreTable& onDisk);
