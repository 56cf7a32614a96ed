// The desktop flavour: the game's 320x240 canvas shown enlarged in a window,
// the keyboard and any gamepad mapped onto the handheld's 19 buttons, the
// window system's quit requests, and rests that leave the CPU idle.
#include "platform/controls_file.h"
#include "platform/enlarged_screen.h"
#include "platform/platform_common.h"

#include <SDL_syswm.h>

#include <poll.h>

#include <X11/XKBlib.h>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// Set when we chose the video driver ourselves, so the launcher gets the
// environment exactly as the game did.
bool videoDriverChosenHere = false;
constexpr std::pair<const char*, const char*> softwareRenderHints[] = {{"SDL_RENDER_DRIVER", "software"},
                                                                       {"SDL_FRAMEBUFFER_ACCELERATION", "0"}};
std::vector<std::string> renderHintsChosenHere;

// [D23] A gamepad that is not the handheld's own 19-button device: its
// buttons as the controls say ([D43]; by default face buttons, shoulders,
// back/start), and the hat or the first two axes as the stick.
ButtonSet readGamepad()
{
    const Controls& controls = activeControls();
    ButtonSet held = 0;
    const int buttons = SDL_JoystickNumButtons(joystickHandle);
    for (int i = 0; i < buttons && i < padButtonLimit; ++i) {
        if (SDL_JoystickGetButton(joystickHandle, i)) held |= controls.ofPadButton[i];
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

// SDL's connection to the X server; null on drivers without one.
Display* x11Display()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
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

// [D45] A connection of the game's own that hears the window's exposures:
// sdl12-compat neither repaints a window uncovered nor says so, and on a
// still page nothing else would show the picture again until it changes.
Display* exposeWatch = nullptr;

void watchExposures()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11) return;
    if (exposeWatch == nullptr) exposeWatch = XOpenDisplay(DisplayString(info.info.x11.display));
    if (exposeWatch == nullptr) return;
    XSelectInput(exposeWatch, info.info.x11.window, ExposureMask);
    XFlush(exposeWatch);
}

void stopWatchingExposures()
{
    if (exposeWatch != nullptr) XCloseDisplay(exposeWatch);
    exposeWatch = nullptr;
}

} // namespace

bool takeFlavourKey(const SDL_keysym& key)
{
    if (key.sym == SDLK_F11 || (key.sym == SDLK_RETURN && (key.mod & KMOD_ALT) != 0)) {
        toggleEnlargedFullscreen();
        watchExposures(); // the library may have made a new window
        return true;
    }
    return false;
}

bool flavourPictureLost()
{
    if (exposeWatch == nullptr) return false;
    bool lost = false;
    while (XPending(exposeWatch) > 0) {
        XEvent event;
        XNextEvent(exposeWatch, &event);
        lost = lost || event.type == Expose;
    }
    if (lost) invalidateEnlargedFrame();
    return lost;
}

ButtonSet readFlavourJoystick()
{
    return joystickHandle != nullptr && !joystickIsHandheldDevice ? readGamepad() : readJoystickButtons();
}

// [D25] SDL 1.2 cannot wait with a timeout, so the rest sleeps on the X
// connection, whose readiness means input (or a window event) has arrived; a
// driver without one is looked at every millisecond.
void waitForInput(int32_t ms)
{
    Display* display = x11Display();
    if (display == nullptr) {
        SDL_Delay(1);
        return;
    }
    pollfd ready[2] = {{ConnectionNumber(display), POLLIN, 0}, {-1, POLLIN, 0}};
    if (exposeWatch != nullptr) ready[1].fd = ConnectionNumber(exposeWatch);
    poll(ready, 2, ms);
}

// [D44] The whole mix stands still while the window is away: a sound cut
// off half-way goes on from there. Nothing to hold before the mixer opens.
void holdSound(bool held)
{
    static bool holding = false;
    if (held && SDL_GetAudioStatus() == SDL_AUDIO_PLAYING) {
        SDL_PauseAudio(1);
        holding = true;
    } else if (!held && holding) {
        SDL_PauseAudio(0);
        holding = false;
    }
}

void startMedia()
{
    // [D29] Classic SDL falls back to drivers that draw text on standard output
    // when X11 cannot be reached; unless the user chose a driver, insist on
    // X11 so a missing display is a plain failure.
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        videoDriverChosenHere = true;
        // [D29] On sdl12-compat, SDL 2 would show the window, then destroy it
        // for an OpenGL one when it picks a renderer: a window that flashes up
        // twice. The picture comes enlarged already, so SDL 2's software path
        // over X11 is all it needs. Classic SDL reads neither name.
        for (const auto& [name, value] : softwareRenderHints) {
            if (std::getenv(name) != nullptr) continue;
            setenv(name, value, 1);
            renderHintsChosenHere.emplace_back(name);
        }
    }
    // [D28] No SDL_INIT_TIMER: classic SDL's timer thread wakes a thousand
    // times a second, and the clock and delays work without it.
    SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    openRecord();
    // [D43] The player's own keys, read before the window opens so that
    // whatever the file gets wrong is said at once.
    useControls(loadControlsFile(userControlsFilePath()));
}

SDL_Surface* openScreen()
{
    screenSurface = openEnlargedWindow();
    if (screenSurface != nullptr) {
        keepHeldKeysHeld();
        watchExposures();
    }
    return screenSurface;
}

void stopMedia()
{
    stopWatchingExposures();
    closeEnlargedScreen();
    SDL_Quit();
    screenSurface = nullptr;
    closeRecord();
    if (videoDriverChosenHere) unsetenv("SDL_VIDEODRIVER");
    videoDriverChosenHere = false;
    for (const std::string& hint : renderHintsChosenHere) unsetenv(hint.c_str());
    renderHintsChosenHere.clear();
}

void presentFrame()
{
    if (PlaybackSource* source = playbackSource; source != nullptr) {
        if (source->inWindow()) {
            // The window says so too, from the first watched frame on.
            static const PlaybackSource* titledFor = nullptr;
            if (titledFor != source) SDL_WM_SetCaption("Big Top Bounce - watching", "Big Top Bounce");
            titledFor = source;
            source->markFrame();
            showEnlargedFrame();
        }
        restForPlayback();
        return;
    }
    showEnlargedFrame();
    recordFirstFrame();
    pumpEvents();
    // [D45] A picture lost just now (uncovered, shown again) goes back before
    // the rest: on a still page the rest may last until the next input.
    flavourPictureLost();
    showEnlargedFrame();
    restUntilFrameDue();
}
