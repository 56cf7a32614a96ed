#include "app/modes.h"

int runModeController(GameVariant) { return 5; }
