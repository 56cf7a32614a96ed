// The game's 320x240 canvas shown enlarged by a whole factor: in the
// desktop's window (or full screen), and on a handheld whose screen is
// larger than the console's. The game draws on an 8-bit canvas with the
// library's default palette; this enlarges it without filtering.
#pragma once

#include <SDL.h>

// Opens the desktop's window and returns the 320x240 8-bit canvas, or null.
SDL_Surface* openEnlargedWindow();
// Opens the whole screen and returns the canvas shown on it centred, black
// around it; null when the screen is no larger than 320x240 (or its size is
// unknown) or cannot be opened.
SDL_Surface* openEnlargedFullScreen();
// Whether a canvas is open (and frames go through showEnlargedFrame).
bool enlargedScreenOpen();
// Shows the canvas unless it is identical to what is already on display.
void showEnlargedFrame();
// The screen's contents were lost (exposed, resized): show the next frame anew.
void invalidateEnlargedFrame();
void toggleEnlargedFullscreen();
void closeEnlargedScreen();
