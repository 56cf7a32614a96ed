// The test build's note of the running mode controller, linked as an object
// into every test program, tool and the test page: it takes the place of the
// game's own (src/app/mode_note_none.cpp), which does nothing.
#include "common/mode_watch.h"

const ModeController* activeModeController = nullptr;

void noteModeController(const ModeController* mode) { activeModeController = mode; }
