// The desktop flavour: the game's 320x240 canvas shown enlarged in a window,
// the keyboard and any gamepad mapped onto the handheld's 19 buttons, the
// window system's quit requests, and rests that leave the CPU idle.
#include "platform/desktop_window.h"
#include "platform/frame_due.h"
#include "platform/key_map.h"
#include "platform/platform_common.h"
#include "platform/rest_lateness.h"
#include "platform/tap_latch.h"

#include <SDL_syswm.h>

#include <poll.h>

#include <X11/XKBlib.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

QuitHandler quitHandler = nullptr;
// Set when we chose the video driver ourselves, so the launcher gets the
// environment exactly as the game did.
bool videoDriverChosenHere = false;

// [D38] BIGTOP_RECORD=path writes a replay of the session: every change of the
// button snapshot with its tick count, in the format of tests/replays, and
// the tick of the first frame shown (which the start-up benchmark waits for).
FILE* recordFile = nullptr;
ButtonSet recordedButtons = 0;
bool firstFrameRecorded = false;

void openRecord()
{
    const char* path = std::getenv("BIGTOP_RECORD");
    if (path == nullptr || path[0] == '\0' || recordFile != nullptr) return;
    recordFile = std::fopen(path, "w");
    if (recordFile == nullptr) return;
    std::fputs("# Recorded by bigtop with BIGTOP_RECORD; bless with bigtop-replay bless FILE 1000.\n", recordFile);
    std::fflush(recordFile);
}

// Each line is flushed at once: the session ends by replacing the process.
void recordButtons(ButtonSet held)
{
    if (recordFile == nullptr || held == recordedButtons) return;
    recordedButtons = held;
    std::fprintf(recordFile, "held %u 0x%05x\n", static_cast<unsigned>(SDL_GetTicks()), static_cast<unsigned>(held));
    std::fflush(recordFile);
}

void recordFirstFrame()
{
    if (recordFile == nullptr || firstFrameRecorded) return;
    firstFrameRecorded = true;
    std::fprintf(recordFile, "# first frame at %u ms\n", static_cast<unsigned>(SDL_GetTicks()));
    std::fflush(recordFile);
}

void closeRecord()
{
    if (recordFile != nullptr) std::fclose(recordFile);
    recordFile = nullptr;
}

TapLatch taps;
bool gamepadIsHandheld = true;

int buttonOfKey(SDLKey key)
{
    for (const KeyBinding& binding : keyBindings) {
        if (binding.sdlKey == key) return binding.button;
    }
    return -1;
}

ButtonSet heldKeys()
{
    int count = 0;
    const Uint8* keys = SDL_GetKeyState(&count);
    ButtonSet held = 0;
    for (const KeyBinding& binding : keyBindings) {
        if (binding.sdlKey < count && keys[binding.sdlKey]) held |= buttonBit(binding.button);
    }
    return held;
}

void requestQuit()
{
    if (quitHandler != nullptr) quitHandler();
}

// [D24] Drains the whole queue so that a close request is never lost behind a
// full queue, folding key presses into the next snapshot. SDL turns SIGINT
// and SIGTERM into the same quit event as closing the window.
void pumpEvents()
{
    SDL_Event event;
    bool quit = false;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT: quit = true; break;
        case SDL_VIDEOEXPOSE: invalidateDesktopFrame(); break;
        case SDL_KEYDOWN: {
            const SDLKey key = event.key.keysym.sym;
            if (key == SDLK_F11 || (key == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT) != 0)) {
                toggleDesktopFullscreen();
                break;
            }
            const int b = buttonOfKey(key);
            if (b >= 0) taps.press(b);
            break;
        }
        default: break;
        }
    }
    if (quit) requestQuit();
}

// [D23] A gamepad that is not the handheld's own 19-button device: face buttons,
// shoulders, back/start, and the hat or the first two axes as the stick.
ButtonSet readGamepad()
{
    static const int faceButtons[] = {ButtonA, ButtonB, ButtonX, ButtonY, ButtonL, ButtonR, ButtonSelect, ButtonStart};
    ButtonSet held = 0;
    const int buttons = SDL_JoystickNumButtons(joystickHandle);
    for (int i = 0; i < buttons && i < 8; ++i) {
        if (SDL_JoystickGetButton(joystickHandle, i)) held |= buttonBit(faceButtons[i]);
    }
    int dx = 0;
    int dy = 0;
    if (SDL_JoystickNumHats(joystickHandle) > 0) {
        const Uint8 hat = SDL_JoystickGetHat(joystickHandle, 0);
        dx = (hat & SDL_HAT_RIGHT) ? 1 : (hat & SDL_HAT_LEFT) ? -1 : 0;
        dy = (hat & SDL_HAT_DOWN) ? 1 : (hat & SDL_HAT_UP) ? -1 : 0;
    }
    if (dx == 0 && dy == 0 && SDL_JoystickNumAxes(joystickHandle) >= 2) {
        constexpr Sint16 deadZone = 16000;
        const Sint16 ax = SDL_JoystickGetAxis(joystickHandle, 0);
        const Sint16 ay = SDL_JoystickGetAxis(joystickHandle, 1);
        dx = ax > deadZone ? 1 : ax < -deadZone ? -1 : 0;
        dy = ay > deadZone ? 1 : ay < -deadZone ? -1 : 0;
    }
    // The eight stick directions in the handheld's numbering, by (dx, dy).
    static const int direction[3][3] = {
        {ButtonUpLeft, ButtonLeft, ButtonDownLeft},
        {ButtonUp, -1, ButtonDown},
        {ButtonUpRight, ButtonRight, ButtonDownRight},
    };
    const int stick = direction[dx + 1][dy + 1];
    if (stick >= 0) held |= buttonBit(stick);
    return held;
}

ButtonSet readGamepadOrJoystick()
{
    if (!joystickSubsystemUp()) return 0;
    SDL_JoystickUpdate();
    return joystickHandle != nullptr && !gamepadIsHandheld ? readGamepad() : readJoystickButtons();
}

// SDL's connection to the X server; null on drivers without one.
Display* x11Display()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}

// The X server's connection, whose readiness means input (or a window
// event) has arrived; -1 on drivers without one.
int displayConnection()
{
    Display* display = x11Display();
    return display != nullptr ? ConnectionNumber(display) : -1;
}

// [D27] A key held past the X server's autorepeat delay otherwise arrives as a
// release and a new press many times a second, and classic SDL takes some
// of those pairs for real ones: a held Start would be pressed again, a held
// arrow would move the catcher again. With detectable autorepeat the server
// repeats the press alone, which SDL drops for a key already down.
void keepHeldKeysHeld()
{
    Display* display = x11Display();
    if (display == nullptr) return;
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);
}

bool eventWaiting()
{
    SDL_PumpEvents();
    SDL_Event event;
    return SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0;
}

// [D25] Rests until the tick the game named or until an event arrives. SDL 1.2
// cannot wait with a timeout, so the rest sleeps on the X connection; a
// gamepad (read by polling) or a driver without a connection wakes it every
// millisecond or two instead.
void restUntilFrameDue()
{
    const std::optional<uint32_t> due = takeFrameDue();
    if (!due) {
        SDL_Delay(1);
        return;
    }
    if (taps.any()) return;
    const int connection = displayConnection();
    const bool gamepad = joystickHandle != nullptr;
    const ButtonSet gamepadBefore = gamepad ? readGamepadOrJoystick() : 0;
    for (;;) {
        const auto left = static_cast<int32_t>(*due - SDL_GetTicks());
        if (left <= 0) {
            noteRestLateness(static_cast<int>(-left));
            return;
        }
        if (eventWaiting()) return;
        if (connection >= 0) {
            pollfd ready = {connection, POLLIN, 0};
            poll(&ready, 1, gamepad ? std::min<int32_t>(left, 2) : left);
        } else {
            SDL_Delay(1);
        }
        if (gamepad && readGamepadOrJoystick() != gamepadBefore) return;
    }
}

} // namespace

void startMedia()
{
    // [D29] Classic SDL falls back to drivers that draw text on standard output
    // when X11 cannot be reached; unless the user chose a driver, insist on
    // X11 so a missing display is a plain failure.
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        videoDriverChosenHere = true;
    }
    // [D28] No SDL_INIT_TIMER, unlike the handheld: classic SDL's timer thread wakes
    // a thousand times a second, and the clock and delays work without it.
    SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    openRecord();
}

SDL_Surface* openScreen()
{
    screenSurface = openDesktopScreen();
    if (screenSurface != nullptr) keepHeldKeysHeld();
    return screenSurface;
}

void stopMedia()
{
    closeDesktopScreen();
    SDL_Quit();
    screenSurface = nullptr;
    closeRecord();
    if (videoDriverChosenHere) unsetenv("SDL_VIDEODRIVER");
    videoDriverChosenHere = false;
}

// [D26] A pause (game-over alarms, bonus flash, start-up and closing waits) reads
// no input: taps made during it are dropped, keys still held count later.
void delay(uint32_t ms)
{
    SDL_Delay(ms);
    pumpEvents();
    taps.drop();
}

void idle()
{
    pumpEvents();
    taps.drop();
    SDL_Delay(1);
}

void openJoystick()
{
    joystickHandle = SDL_JoystickOpen(0);
    gamepadIsHandheld = joystickHandle != nullptr && SDL_JoystickNumButtons(joystickHandle) == buttonCount;
}

ButtonSet readButtons()
{
    ButtonSet held = readGamepadOrJoystick();
    pumpEvents();
    held |= heldKeys() | taps.take();
    recordButtons(held);
    return held;
}

void presentFrame()
{
    showDesktopFrame();
    recordFirstFrame();
    pumpEvents();
    // The frame loops run flat out on the handheld; here the loop rests
    // until the game's next change is due or input arrives, so a still
    // picture costs nothing. Without word from the game: a millisecond.
    restUntilFrameDue();
}

void setQuitHandler(QuitHandler handler) { quitHandler = handler; }
