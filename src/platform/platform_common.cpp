// The part of the platform that the handheld and desktop flavours share: the
// media library's clock, joystick 0, the keyboard on the 19 buttons, the
// event queue, the rest between frames and the hand-over to the platform
// menu launcher.
#include "platform/platform_common.h"

#include "platform/away_clock.h"
#include "platform/enlarged_screen.h"
#include "platform/frame_due.h"
#include "platform/held_clock.h"
#include "platform/rest_lateness.h"
#include "platform/tap_latch.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

SDL_Joystick* joystickHandle = nullptr;
bool joystickIsHandheldDevice = false;

namespace {

QuitHandler quitHandler = nullptr;
TapLatch taps;
Controls controls = defaultControls();
AwayClock gameClock;
// Whether the window is on the screen, as the window system last said.
bool windowShown = true;

// The session record: every change of the button snapshot with its tick
// count, in the format of tests/replays, and the tick of the first frame
// shown (which the start-up benchmark waits for).
FILE* recordFile = nullptr;
ButtonSet recordedButtons = 0;
bool firstFrameRecorded = false;

// Each line is flushed at once: the session ends by replacing the process.
void recordButtons(ButtonSet held)
{
    if (recordFile == nullptr || held == recordedButtons) return;
    recordedButtons = held;
    std::fprintf(recordFile, "held %u 0x%05x\n", static_cast<unsigned>(ticks()), static_cast<unsigned>(held));
    std::fflush(recordFile);
}

// A comment line in the record, with the game's time.
void recordNote(const char* what, uint32_t at)
{
    if (recordFile == nullptr) return;
    std::fprintf(recordFile, "# %s at %u ms\n", what, static_cast<unsigned>(at));
    std::fflush(recordFile);
}

// [D23] The keyboard on the 19 buttons, on the desktop and the handheld
// ([D43] on the desktop as its controls file says).
ButtonSet buttonsOfKey(SDLKey key) { return key >= 0 && key < SDLK_LAST ? controls.ofKey[key] : 0; }

ButtonSet heldKeys()
{
    int count = 0;
    const Uint8* keys = SDL_GetKeyState(&count);
    ButtonSet held = 0;
    for (int key = 0; key < count && key < SDLK_LAST; ++key) {
        if (keys[key]) held |= controls.ofKey[key];
    }
    return held;
}

ButtonSet readJoystickNow()
{
    if (!joystickSubsystemUp()) return 0;
    SDL_JoystickUpdate();
    return readFlavourJoystick();
}

// The machine's clock as the game may see it: the library's ticks less the
// time the window spent away.
uint32_t machineTicks() { return gameClock.now(SDL_GetTicks()); }

// [D49] The game's clock while a player's game is on.
HeldClock heldClock;

void settleGameClock(std::optional<uint32_t> due) { heldClock.settle(machineTicks(), due); }

bool eventWaiting()
{
    SDL_PumpEvents();
    SDL_Event event;
    return SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0;
}

} // namespace

uint32_t ticks()
{
    if (playbackSource != nullptr) return playbackSource->clock();
    return heldClock.read(machineTicks());
}

void holdGameClock(bool on) { heldClock.hold(on, machineTicks()); }

void useControls(const Controls& chosen) { controls = chosen; }

const Controls& activeControls() { return controls; }

void hideCursor() { SDL_ShowCursor(0); }

bool joystickSubsystemUp() { return SDL_WasInit(SDL_INIT_JOYSTICK) != 0; }

ButtonSet readJoystickButtons()
{
    ButtonSet held = 0;
    for (int i = 0; i < buttonCount; ++i) {
        if (SDL_JoystickGetButton(joystickHandle, i)) held |= buttonBit(i);
    }
    return held;
}

void openJoystick()
{
    joystickHandle = SDL_JoystickOpen(0);
    joystickIsHandheldDevice = joystickHandle != nullptr && SDL_JoystickNumButtons(joystickHandle) == buttonCount;
}

void closeJoystick()
{
    if (joystickHandle != nullptr) SDL_JoystickClose(joystickHandle);
    joystickHandle = nullptr;
    joystickIsHandheldDevice = false;
}

// [D38] BIGTOP_RECORD=path: the session record, on the desktop and the handheld.
void openRecord()
{
    const char* path = std::getenv("BIGTOP_RECORD");
    if (path == nullptr || path[0] == '\0' || recordFile != nullptr) return;
    recordFile = std::fopen(path, "w");
    if (recordFile == nullptr) return;
    std::fputs("# Recorded by bigtop with BIGTOP_RECORD; bless with bigtop-replay bless FILE 1000.\n", recordFile);
    std::fflush(recordFile);
}

void recordFirstFrame()
{
    if (recordFile == nullptr || firstFrameRecorded) return;
    firstFrameRecorded = true;
    recordNote("first frame", ticks());
}

void closeRecord()
{
    if (recordFile != nullptr) std::fclose(recordFile);
    recordFile = nullptr;
}

namespace {

// One event of the queue: a close request is kept in `quit` for the caller.
void takeEvent(const SDL_Event& event, bool& quit)
{
    switch (event.type) {
    case SDL_QUIT: quit = true; break;
    case SDL_VIDEOEXPOSE: invalidateEnlargedFrame(); break;
    case SDL_ACTIVEEVENT:
        // [D44] Only the window's own coming and going: focus lost to another
        // window leaves the game running (the libraries let go of the keys).
        if (event.active.state & SDL_APPACTIVE) windowShown = event.active.gain != 0;
        break;
    case SDL_KEYDOWN: {
        if (takeFlavourKey(event.key.keysym)) break;
        const ButtonSet buttons = buttonsOfKey(event.key.keysym.sym);
        for (int b = 0; b < buttonCount; ++b) {
            if (buttons & buttonBit(b)) taps.press(b);
        }
        break;
    }
    default: break;
    }
}

// [D44] While the window is away (minimised, unmapped) the game waits here:
// its clock and its sound stand still until the window is back, and a close
// request still ends it, through the quit handler that saves an earned score.
void waitWhileAway(bool& quit)
{
    gameClock.leave(SDL_GetTicks());
    holdSound(true);
    recordNote("window away", ticks());
    while (!windowShown && !quit) {
        waitForInput(100);
        flavourPictureLost(); // read, so that the wait for input sleeps
        SDL_Event event;
        while (SDL_PollEvent(&event)) takeEvent(event, quit);
    }
    const uint32_t real = SDL_GetTicks();
    gameClock.back(real);
    recordNote("window back", gameClock.now(real));
    holdSound(false);
}

} // namespace

// [D24] Drains the whole queue so that a close request is never lost behind a
// full queue, folding key presses into the next snapshot. SDL turns SIGINT
// and SIGTERM into the same quit event as closing a window.
void pumpEvents()
{
    SDL_Event event;
    bool quit = false;
    while (SDL_PollEvent(&event)) {
        takeEvent(event, quit);
        if (!windowShown && !quit) waitWhileAway(quit);
    }
    if (quit && quitHandler != nullptr) quitHandler();
}

// [D26] A pause (game-over alarms, bonus flash, start-up and closing waits) reads
// no input: taps made during it are dropped, keys still held count later.
void delay(uint32_t ms)
{
    if (PlaybackSource* source = playbackSource; source != nullptr) {
        source->delayed(ms);
        if (source->inWindow()) pumpEvents();
        return;
    }
    SDL_Delay(ms);
    pumpEvents();
    taps.drop();
    heldClock.delayed(ms, machineTicks());
}

void idle()
{
    pumpEvents();
    taps.drop();
    SDL_Delay(1);
    settleGameClock(heldClock.unlate(machineTicks()));
}

ButtonSet readButtons()
{
    PlaybackSource* source = playbackSource;
    if (source != nullptr && !source->inWindow()) return source->nextButtons(0);
    ButtonSet held = readJoystickNow();
    pumpEvents();
    held |= heldKeys() | taps.take();
    if (source != nullptr) return source->nextButtons(held);
    recordButtons(held);
    return held;
}

void restForPlayback()
{
    PlaybackSource* source = playbackSource;
    source->frameShown(takeFrameDue());
    if (!source->inWindow()) return;
    pumpEvents();
    for (uint32_t left = source->realWaitMs(); left > 0; left = source->realWaitMs()) {
        waitForInput(static_cast<int32_t>(left < 20 ? left : 20));
        pumpEvents();
    }
}

// [D25] Rests until the tick the game named or until input arrives. SDL 1.2
// cannot wait for an event with a timeout: the flavour sleeps as it can, and
// a joystick (read by polling) is looked at every two milliseconds.
void restUntilFrameDue()
{
    const std::optional<uint32_t> due = takeFrameDue();
    if (!due) {
        SDL_Delay(1);
        settleGameClock(due);
        return;
    }
    if (taps.any()) {
        settleGameClock(due);
        return;
    }
    const bool joystick = joystickHandle != nullptr;
    const ButtonSet joystickBefore = joystick ? readJoystickNow() : 0;
    for (;;) {
        // The game names ticks of its own clock, behind the machine's by the lag.
        const auto left = static_cast<int32_t>(*due - heldClock.unlate(machineTicks()));
        if (left <= 0) {
            noteRestLateness(static_cast<int>(-left));
            break;
        }
        // [D45] A picture lost (uncovered) is shown again at once.
        if (eventWaiting() || flavourPictureLost()) break;
        waitForInput(joystick && left > 2 ? 2 : left);
        if (joystick && readJoystickNow() != joystickBefore) break;
    }
    settleGameClock(due);
}

void setQuitHandler(QuitHandler handler) { quitHandler = handler; }

PlatformEvent nextEvent()
{
    // With no video there is no event source: nobody can press anything.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return PlatformEvent::Close;
    SDL_Event event;
    if (!SDL_PollEvent(&event)) return PlatformEvent::None;
    switch (event.type) {
    case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_CLEAR) return PlatformEvent::LeaveKey;
        return PlatformEvent::Press;
    case SDL_JOYBUTTONDOWN: return PlatformEvent::Press;
    case SDL_QUIT: return PlatformEvent::Close;
    default: return PlatformEvent::Other;
    }
}

// BIGTOP_LAUNCHER_DIR and BIGTOP_LAUNCHER_PROGRAM are the build's settings of
// those names (CMakeLists.txt), where their defaults are.
void handOverToLauncher()
{
    if (chdir(BIGTOP_LAUNCHER_DIR) != 0) {
        // Not examined: the launcher is tried all the same.
    }
    execl(BIGTOP_LAUNCHER_PROGRAM, BIGTOP_LAUNCHER_PROGRAM, static_cast<char*>(nullptr));
}

void noteSoundRequest(int) {}
void noteInitialsEntry(bool) {}
void notePlay(bool) {}
int32_t keptSetting(Setting) { return noSetting; }
void keepSetting(Setting, int32_t) {}
void noteGameRecorded(const char*) {}
