// What the end-to-end test reads from the running page: the state a frame was
// drawn from, so the native renderer can draw the same frame to compare.
#include "app/buttons.h"
#include "app/modes.h"
#include "gfx/background.h"
#include "rules/game.h"
#include "rules/playfield.h"
#include "scores/highscores.h"

#include <emscripten.h>

#include <cstdio>
#include <cstring>

extern "C" EMSCRIPTEN_KEEPALIVE const char* bigtopProbe()
{
    static char text[1024];
    const ModeController* mode = activeModeController;
    int used =
        std::snprintf(text, sizeof text, "mode=%d page=%d/%d score=%d misses=%d lane=%d style=%d volume=%d bar=%u",
                      mode != nullptr ? static_cast<int>(mode->state) : -1, mode != nullptr ? mode->overlayPage : -1,
                      mode != nullptr ? mode->overlayVisible : -1, gameState.score, gameState.misses, gameState.lane,
                      int(displayStyle), volumeLevel, volumeBarStart);
    used += std::snprintf(text + used, sizeof text - used, " lit=");
    bool any = false;
    for (int i = 0; i < segmentCount && used < static_cast<int>(sizeof text) - 8; ++i) {
        if (segmentTable[i].lit != 1) continue;
        used += std::snprintf(text + used, sizeof text - used, "%s%d", any ? "," : "", i);
        any = true;
    }
    used += std::snprintf(text + used, sizeof text - used, " table=");
    for (int i = 0; i < 10 && used < static_cast<int>(sizeof text) - 16; ++i) {
        char name[5] = {};
        std::memcpy(name, highScores[i].name, 4);
        used += std::snprintf(text + used, sizeof text - used, "%s%s/%d", i != 0 ? "," : "", name, highScores[i].score);
    }
    return text;
}

// For the timing benchmark: the tick of the last step and the pace in force
// (a crash is played at its own), read after every frame, and a switch to the
// fastest pace.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t bigtopLastStep() { return gameState.lastStepTime; }
extern "C" EMSCRIPTEN_KEEPALIVE int32_t bigtopStepInterval() { return stepIntervalNow(); }
extern "C" EMSCRIPTEN_KEEPALIVE void bigtopFastestPace() { gameState.stepInterval = 4; }
