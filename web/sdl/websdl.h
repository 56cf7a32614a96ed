// The subset of SDL 1.2 this game uses, for the browser: what the web
// platform needs from it beyond SDL's own calls.
#pragma once

#include <SDL.h>

// Sets the error text SDL_GetError returns.
void webSetError(const char* text);
// The surface opened by SDL_SetVideoMode, or null.
SDL_Surface* webScreen();
