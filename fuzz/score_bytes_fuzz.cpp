// Fuzzes the score.dat parsing and the high-score page from memory: each
// input is taken as the bytes of score.dat, parsed into the table and drawn
// as the page of both variants with the real font. No file is touched, so it
// runs thousands of inputs a second; score_file_fuzz covers the I/O paths.
#include "gfx/offscreen.h"
#include "platform/platform_script.h"
#include "rules/playfield.h"
#include "scores/highscores.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ScriptSettings settings;
    settings.keepFrames = false;
    settings.keepSounds = false;
    scriptReset(settings);
    if (!openOffscreenPresentation()) {
        std::fprintf(stderr, "score_bytes_fuzz: cannot set up the screen: %s\n", SDL_GetError());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    parseHighScores(data, size);
    for (GameVariant variant : {GameA, GameB}) {
        gameState.variant = variant;
        drawHighScorePage();
    }
    return 0;
}
