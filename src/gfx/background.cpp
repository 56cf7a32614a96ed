#include "gfx/background.h"

DisplayStyle displayStyle = Mono;
SDL_Surface* monoBackground = nullptr;
SDL_Surface* colourBackground = nullptr;

void buildBackground(SegmentTable&) {}

void toggleDisplayStyle(SegmentTable& segments)
{
    // The colour art of every segment lies exactly 240 rows below its mono art.
    Sint16 shift = 240;
    if (displayStyle == Colour) {
        displayStyle = Mono;
        shift = -240;
    } else {
        displayStyle = Colour;
    }
    for (DisplaySegment& segment : segments) segment.sourceRect.y = static_cast<Sint16>(segment.sourceRect.y + shift);
}
