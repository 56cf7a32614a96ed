// The handheld's screen mode, which every flavour but the desktop opens as it
// is (the desktop shows the same canvas enlarged in a window).
#pragma once

#include "platform/platform.h"

// Opens the 320x240 8-bit frameless mode with the library's default palette;
// the new screen, or null.
SDL_Surface* openScreenMode();
