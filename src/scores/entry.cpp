#include "scores/entry.h"

int32_t enterHighScore(int32_t) { return 3; }
