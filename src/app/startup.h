// Start-up, the failure screens and the hand-over to the platform menu.
#pragma once

// Everything main does; returns 0 only when the launcher cannot be started.
int runProgram();
// Releases everything and replaces the process with the launcher.
void quitToMenu();
// The failure screens' wait: returns once a key or button press has been seen
// on the event queue; Escape or Clear go straight to the launcher. It also
// returns when the window is closed and after ten quiet seconds: a desktop
// may have nobody at it, and a handheld cannot report a press before its
// joystick is open.
void pollQuitEvents();
// One frame of the clear-misses bonus flash: the playfield and the score.
void showBonusFlashFrame();
