// The whole presentation without the game: screen, sprite sheet, both
// composed backgrounds and font, made in start-up's order, for the tools,
// benchmarks and fuzzing that draw frames on their own.
#pragma once

// False when any surface cannot be made; then close what was made.
bool openOffscreenPresentation();
// Frees every surface and stops the media library.
void closeOffscreenPresentation();
