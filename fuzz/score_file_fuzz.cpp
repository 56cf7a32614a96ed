// Fuzzes everything that reads score.dat. Each input is written as score.dat
// in a scratch working directory; the game loads it, draws the high-score
// page of both variants over the playfield with the real font, and offers a
// score to the initials entry, whose buttons come from the rest of the input.
//   the whole input     score.dat (the game reads its first 80 bytes; shorter files too)
//   bytes 80..83        the score offered, little-endian (missing bytes are 0)
//   byte 84             the variant played: odd = Game A
//   bytes 85..          initials-entry buttons, one per 50 ms, ended by B
#include "gfx/background.h"
#include "gfx/images.h"
#include "gfx/offscreen.h"
#include "gfx/render.h"
#include "gfx/screencopy.h"
#include "platform/platform_script.h"
#include "rules/playfield.h"
#include "scores/entry.h"
#include "scores/highscores.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t buttonStepMs = 50;
constexpr size_t maxEntryButtons = 32;

bool setUpScreen()
{
    ScriptSettings settings;
    settings.frameMs = 25; // two frames per entry button: every press and release is seen
    settings.keepFrames = false;
    settings.keepSounds = false;
    scriptReset(settings);
    openJoystick();
    return openOffscreenPresentation();
}

char scratchPath[64];
int startDirectory = -1;

void removeScratch()
{
    if (chdir(scratchPath) == 0) unlink("score.dat");
    if (chdir("/") == 0) rmdir(scratchPath);
}

// One input: score.dat from it, the page of both variants, the entry.
void runInput(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen("score.dat", "wb");
    if (file == nullptr) return;
    if (size > 0) std::fwrite(data, 1, size, file); // the game reads the first 80 bytes
    std::fclose(file);

    loadHighScores();
    for (GameVariant variant : {GameA, GameB}) {
        gameState.variant = variant;
        drawPlayfield(segmentTable);
        drawHighScorePage();
    }
    topScoreGameA();

    uint32_t score = 0;
    for (size_t i = 0; i < 4 && 80 + i < size; ++i) score |= static_cast<uint32_t>(data[80 + i]) << (8 * i);
    gameState.variant = size > 84 && (data[84] & 1) != 0 ? GameA : GameB;

    // The entry's buttons: each input byte holds one button for 50 ms (any of
    // the 19, or none), then B, then nothing, so the entry always ends.
    static const ButtonId buttons[] = {ButtonUp, ButtonDown, ButtonLeft, ButtonRight, ButtonStart, ButtonA};
    std::vector<ButtonChange> script;
    uint32_t at = ticks() + 1;
    for (size_t i = 85; i < size && i - 85 < maxEntryButtons; ++i, at += buttonStepMs) {
        const uint8_t b = data[i];
        script.push_back({at, b < 0xc0 ? buttonBit(buttons[b % 6]) : b < 0xf0 ? 0 : buttonBit(b % buttonCount)});
    }
    script.push_back({at, buttonBit(ButtonB)});
    script.push_back({at + buttonStepMs, 0});
    scriptButtons(std::move(script));
    enterHighScore(static_cast<int32_t>(score));
}

} // namespace

// The game makes every save durable; here that would only wait for the disk
// thousands of times a second, so the scratch files are never flushed.
extern "C" int fsync(int) { return 0; }

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // score.dat lives in the working directory: give the run one of its own,
    // in memory where there is a place for it.
    char inMemory[] = "/dev/shm/bigtop-fuzz-XXXXXX";
    char onDisk[] = "/tmp/bigtop-fuzz-XXXXXX";
    const char* scratch = mkdtemp(inMemory);
    if (scratch == nullptr) scratch = mkdtemp(onDisk);
    if (scratch == nullptr) std::abort();
    std::snprintf(scratchPath, sizeof scratchPath, "%s", scratch);
    std::atexit(removeScratch);
    // Each input runs in the scratch directory; libFuzzer's own paths (the
    // corpus, crash files) stay relative to where it was started.
    startDirectory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (startDirectory < 0 || chdir(scratchPath) != 0) std::abort();
    if (!setUpScreen()) {
        std::fprintf(stderr, "score_file_fuzz: cannot set up the screen: %s\n", SDL_GetError());
        std::abort();
    }
    if (fchdir(startDirectory) != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (chdir(scratchPath) != 0) std::abort();
    runInput(data, size);
    if (fchdir(startDirectory) != 0) std::abort();
    return 0;
}