// The screen every flavour composes on, and the one place its mode is named.
#include "platform/screen.h"

SDL_Surface* screenSurface = nullptr;

SDL_Surface* openScreenMode() { return SDL_SetVideoMode(screenWidth, screenHeight, 8, SDL_NOFRAME); }
