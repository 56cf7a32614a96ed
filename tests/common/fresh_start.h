// A test that runs the whole program shares one process with the tests
// before it; the display style is the one thing they leave behind that a new
// process would not have, so it goes back to mono here.
#pragma once

#include "gfx/background.h"
#include "rules/playfield.h"

inline void startAsAFreshProcess()
{
    if (displayStyle != Mono) toggleDisplayStyle(segmentTable);
}
