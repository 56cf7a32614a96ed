#include "gfx/render.h"

void drawPlayfield(const SegmentTable&) {}
void drawScore(SDL_Surface*, int32_t, int, int) {}
void drawText(SDL_Surface*, const char*, int, int) {}
void drawVolumeBar() {}
