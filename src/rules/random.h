// [D39] The game's own random numbers: the additive feedback generator of glibc's
// rand() (its TYPE_3 state of 31 words), seeded the way its srand seeds it,
// so a seed gives the same game on every C library and in the browser.
#pragma once

#include <cstdint>

// Starts the sequence for `seed`, as srand(seed) does; 0 counts as 1.
void seedRandom(uint32_t seed);
// The next number of the sequence, 0 to 2^31 - 1, as rand() gives it.
int32_t nextRandom();
