// The test page's window into the game (linked into the test page only, never
// into the public one): its definitions of the game's web notes
// (platform/web_notes.h), which count every presented frame for the page's
// bookkeeping (test_hooks.js) and keep every change of the button snapshot
// the game read; the state a frame was drawn from, so the native renderer can
// draw the same frame to compare; a game one miss from its end; and for the
// timing benchmark the tick of the last step, the pace in force and the
// fastest pace; and how a recording's rests ended.
#include "app/buttons.h"
#include "app/modes.h"
#include "common/mode_watch.h"
#include "gfx/background.h"
#include "platform/platform.h"
#include "platform/web_notes.h"
#include "recording/input_code.h"
#include "recording/recording.h"
#include "recording/recording_edits.h"
#include "rules/game.h"
#include "rules/playfield.h"
#include "scores/highscores.h"

#include <emscripten.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The button snapshots the game read since the tests last asked, one entry
// per change.
std::string buttonLog;
ButtonSet lastButtons = 0;

// clang-format off
EM_JS(void, webTestFrameDone, (), {
    var test = Module["bigtopTest"];
    if (test) test.frameDone();
});
// clang-format on

} // namespace

void webNoteFrameDone() { webTestFrameDone(); }

void webNoteButtons(ButtonSet held)
{
    if (held == lastButtons) return;
    lastButtons = held;
    char entry[16];
    std::snprintf(entry, sizeof entry, "%s%x", buttonLog.empty() ? "" : ",", held);
    if (buttonLog.size() < 4096) buttonLog += entry;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* bigtopTestButtons()
{
    static std::string taken;
    taken = buttonLog;
    buttonLog.clear();
    return taken.c_str();
}

// Names as the replay files write them: printable characters, %XX otherwise.
extern "C" EMSCRIPTEN_KEEPALIVE const char* bigtopTestState()
{
    static std::string text;
    const ModeController* mode = activeModeController;
    char head[320];
    std::snprintf(head, sizeof head,
                  "t=%u mode=%d page=%d/%d timer=%u held=%d score=%d misses=%d lane=%d step=%u variant=%d style=%d "
                  "volume=%d bar=%u",
                  SDL_GetTicks(), mode != nullptr ? static_cast<int>(mode->state) : -1,
                  mode != nullptr ? mode->overlayPage : -1, mode != nullptr ? mode->overlayVisible : -1,
                  mode != nullptr ? mode->modeTimer : 0, mode != nullptr ? mode->heldScore : 0, gameState.score,
                  gameState.misses, gameState.lane, gameState.lastStepTime, int(gameState.variant), int(displayStyle),
                  volumeLevel, volumeBarStart);
    text = head;
    text += " lit=";
    bool any = false;
    for (int i = 0; i < segmentCount; ++i) {
        if (segmentTable[i].lit != 1) continue;
        text += (any ? "," : "") + std::to_string(i);
        any = true;
    }
    if (!any) text += "none";
    text += " table=";
    for (int i = 0; i < highScoreCount; ++i) {
        if (i > 0) text += ',';
        for (int k = 0; k < 4 && highScores[i].name[k] != '\0'; ++k) {
            const auto c = static_cast<unsigned char>(highScores[i].name[k]);
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            text += (c > ' ' && c < 127 && c != '%' && c != ',' && c != '/') ? std::string(1, char(c)) : escaped;
        }
        text += '/' + std::to_string(highScores[i].score);
    }
    return text.c_str();
}

// The game in play is one miss from its end.
extern "C" EMSCRIPTEN_KEEPALIVE void bigtopTestOneMissLeft() { gameState.misses = missesToEndGame - 1; }

extern "C" EMSCRIPTEN_KEEPALIVE uint32_t bigtopTestLastStep() { return gameState.lastStepTime; }
extern "C" EMSCRIPTEN_KEEPALIVE int32_t bigtopTestStepInterval() { return stepIntervalNow(); }
extern "C" EMSCRIPTEN_KEEPALIVE void bigtopTestFastestPace() { gameState.stepInterval = 4; }

// A recording's text read as the game reads it: "CHANGES STAYED ELSEWHERE",
// its button changes and its rests that input woke or that ended anywhere
// but where the game said; "" when it does not read.
extern "C" EMSCRIPTEN_KEEPALIVE const char* bigtopTestRestEnds(const char* text)
{
    static std::string said;
    said.clear();
    Recording recording;
    std::string error;
    std::vector<InputEvent> events;
    if (!parseRecording(text, recording, error) ||
        !decodeInput(recording.input, recording.reads, recording.rests, events)) {
        return said.c_str();
    }
    const InputTally tally = tallyInput(events);
    said = std::to_string(tally.changes) + " " + std::to_string(tally.stayed) + " " + std::to_string(tally.elsewhere);
    return said.c_str();
}
