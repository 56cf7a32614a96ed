// The game's note of the running mode controller: nothing. A file of its own,
// so that the test build links its own definition instead (app/modes.h).
#include "app/modes.h"

void noteModeController(const ModeController*) {}
