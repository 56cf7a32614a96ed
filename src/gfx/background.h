// The two display styles and their pre-composed backgrounds.
#pragma once

#include "rules/playfield.h"

#include <SDL.h>

#include <cstdint>

using DisplayStyle = uint8_t;
constexpr DisplayStyle Mono = 0;
constexpr DisplayStyle Colour = 1;

extern DisplayStyle displayStyle;
extern SDL_Surface* monoBackground;
extern SDL_Surface* colourBackground;

// Composes the background of the current style into its surface.
void buildBackground(SegmentTable& segments);
// Switches Mono <-> Colour and moves every source rectangle to the other half.
void toggleDisplayStyle(SegmentTable& segments);

// Frees the screen-palette copies of the backgrounds and images that make
// frames cheap; shutdown calls it beside freeing the backgrounds.
void releaseBackgroundCache();
