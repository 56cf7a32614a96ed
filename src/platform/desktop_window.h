// The desktop's stand-in for the handheld's 320x240 screen: the game draws
// on an 8-bit canvas with the library's default palette, and this shows it
// enlarged in a window or full screen.
#pragma once

#include <SDL.h>

// Opens the window and returns the 320x240 8-bit canvas, or null.
SDL_Surface* openDesktopScreen();
// Shows the canvas unless it is identical to what is already on display.
void showDesktopFrame();
// The window's contents were lost (exposed, resized): show the next frame anew.
void invalidateDesktopFrame();
void toggleDesktopFullscreen();
void closeDesktopScreen();
