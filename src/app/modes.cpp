#include "app/modes.h"

int32_t runModeController(GameVariant) { return Leave; }
int32_t playGame(GameVariant) { return 3; }
