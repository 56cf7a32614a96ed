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

// A frame copies its background from a copy in the screen's palette, made
// once by buildBackground: the same pixels as a translated blit, without the
// per-frame translation.
constexpr int screenCopyWidth = 320;
constexpr int screenCopyHeight = 240;
// The screen-palette copy of the style's background, 320x240 with pitch 320;
// null when there is none for the current background and screen.
const Uint8* backgroundScreenCopy(DisplayStyle style);
// Forgets both copies; shutdown calls it with the release of the backgrounds.
void releaseBackgroundCache();
