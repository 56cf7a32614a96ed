// The game's note of a late rest: nothing. A file of its own, so that a
// benchmark build links its own definition instead (rest_lateness.h).
#include "platform/rest_lateness.h"

void noteRestLateness(int) {}
