// The mode controller: attract mode, games, the post-game hold.
#pragma once

#include "rules/playfield.h"

int runModeController(GameVariant firstDemoVariant);
