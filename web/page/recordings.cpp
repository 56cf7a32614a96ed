// [D50] The page's way into kept games (web/page/share.js calls these): a
// recording's text read as the desktop reads it, and a recording watched in
// the page's canvas instead of a player's game. Watching saves nothing: the
// table is never read or written, and no game is kept.
#include "audio/sound.h"
#include "gfx/offscreen.h"
#include "platform/platform.h"
#include "recording/playback.h"
#include "recording/recording.h"

#include <emscripten.h>

#include <string>

namespace {

bool viewerLeft = false;
void leaveWatching() { viewerLeft = true; }

// clang-format off
EM_JS(void, webWatchEnded, (const char* line, int left), {
    var page = Module["bigtopPage"];
    if (page && page.watchEnded) page.watchEnded(UTF8ToString(line), left !== 0);
});
// clang-format on

} // namespace

// What is wrong with a recording's text (a file's, a link's or the bare
// text), in one sentence; empty when it reads.
extern "C" EMSCRIPTEN_KEEPALIVE const char* bigtopRecordingProblem(const char* text)
{
    static std::string error;
    Recording recording;
    parseRecording(text, recording, error);
    return error.c_str();
}

// "1,234 in Game A, 10:12 played", or empty when the text does not read.
extern "C" EMSCRIPTEN_KEEPALIVE const char* bigtopRecordingSummary(const char* text)
{
    static std::string summary;
    Recording recording;
    std::string error;
    summary = parseRecording(text, recording, error)
                  ? recordingSummary(recording.score, recording.variant, recording.playedMs)
                  : std::string();
    return summary.c_str();
}

// Plays the recording in the canvas at its own pace (the page calls this in
// place of the game's main, once per load); Start leaves. Tells the page the
// verdict line, as --verify prints it, when the game has ended. 0 when it
// adds up, 1 when not, 2 when it never began.
extern "C" EMSCRIPTEN_KEEPALIVE int bigtopWatch(const char* text)
{
    Recording recording;
    std::string error;
    if (!parseRecording(text, recording, error)) {
        webWatchEnded(("not verified: " + error).c_str(), 0);
        return 2;
    }
    if (!openOffscreenPresentation()) {
        closeOffscreenPresentation();
        webWatchEnded("the picture could not be set up", 0);
        return 2;
    }
    const bool sound = openSound();
    if (sound) loadSounds();
    viewerLeft = false;
    setQuitHandler(leaveWatching);
    const PlaybackVerdict verdict = playRecording(recording, PlaybackMode::Watch);
    setQuitHandler(nullptr);
    webWatchEnded(verdictLine(recording, verdict).c_str(), verdict.leftByViewer || viewerLeft ? 1 : 0);
    // The last picture stays in the canvas: the page shows the verdict over it.
    if (sound) closeSound();
    return verdict.genuine ? 0 : 1;
}
