// Fuzzes the recording reader, as --verify and --watch meet a stranger's file
// or link: each input is taken as the text. What reads as a recording must
// write back as the same text, and is then played again headless (if its
// count of readings is modest), where an edited or forged input must end in
// a verdict, never in a crash.
#include "gfx/offscreen.h"
#include "platform/platform_script.h"
#include "recording/playback.h"
#include "recording/recording.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr uint32_t playedReadingsLimit = 20000;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ScriptSettings settings;
    settings.keepFrames = false;
    settings.keepSounds = false;
    scriptReset(settings);
    if (!openOffscreenPresentation()) {
        std::fprintf(stderr, "recording_fuzz: cannot set up the screen: %s\n", SDL_GetError());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Recording recording;
    std::string error;
    if (!parseRecording(text, recording, error)) {
        if (error.empty()) std::abort(); // a refusal always says why
        return 0;
    }
    Recording again;
    if (!parseRecording(recordingText(recording), again, error) || recordingText(again) != recordingText(recording)) {
        std::abort();
    }
    if (recording.reads <= playedReadingsLimit) {
        const PlaybackVerdict verdict = playRecording(recording, PlaybackMode::Check);
        if (!verdict.genuine && verdict.reason.empty()) std::abort();
    }
    return 0;
}
