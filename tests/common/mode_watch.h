// The running mode controller, for tests and tools to watch: the test build's
// note of it (mode_watch.cpp) keeps the pointer the game hands over.
#pragma once

#include "app/modes.h"

// The controller's variables while runModeController runs; null outside it.
// A test that leaves a run by an exception sets it back to null itself.
extern const ModeController* activeModeController;
