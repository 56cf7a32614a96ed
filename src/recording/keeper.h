// The best game of each variant played here, kept beside score.dat.
#pragma once

#include "recording/recording.h"

// "best-game-a.txt" or "best-game-b.txt", in the working directory.
const char* bestGameFileName(GameVariant variant);
// Keeps `recording` when it scores at least as much as the kept one of its
// variant (the latest of equals wins), or none can be read. Written as
// score.dat is: a temporary file, synced, renamed over. A failure says one
// line on stderr and leaves the kept file as it was. True when written.
bool keepIfBest(const Recording& recording);
