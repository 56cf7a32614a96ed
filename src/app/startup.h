// Start-up, the failure screens and the hand-over to the platform menu.
#pragma once

// Everything main does; returns 0 only when the launcher cannot be started.
int runProgram();
// Releases everything and replaces the process with the launcher.
void quitToMenu();
// Waits until a key or button press has been seen on the event queue.
void pollQuitEvents();
