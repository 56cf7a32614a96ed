// The part of the platform that the handheld and desktop flavours share: the
// media library's clock, joystick 0 in the handheld's numbering, the event
// queue of the failure waits and the hand-over to the platform menu launcher.
#include "platform/platform_common.h"

#include <unistd.h>

SDL_Joystick* joystickHandle = nullptr;

uint32_t ticks() { return SDL_GetTicks(); }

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

void closeJoystick()
{
    if (joystickHandle != nullptr) SDL_JoystickClose(joystickHandle);
    joystickHandle = nullptr;
}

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
