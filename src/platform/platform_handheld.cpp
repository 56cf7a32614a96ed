// The handheld flavour: the console's bare 320x240 screen, or a larger
// handheld screen with the picture enlarged by a whole factor; joystick 0 when
// it is the console's 19-button device, and the keys that today's handhelds'
// pads are mapped to; rests between frames.
#include "platform/enlarged_screen.h"
#include "platform/platform_common.h"
#include "platform/screen.h"

// [D28] No SDL_INIT_TIMER: a timer thread would wake the battery device a
// thousand times a second, and the clock and delays work without it.
void startMedia()
{
    SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    openRecord();
}

// [D40] A screen larger than the console's shows the picture enlarged.
SDL_Surface* openScreen()
{
    screenSurface = openEnlargedFullScreen();
    if (screenSurface == nullptr) screenSurface = openScreenMode();
    return screenSurface;
}

void stopMedia()
{
    closeEnlargedScreen();
    SDL_Quit();
    screenSurface = nullptr;
    closeRecord();
}

// The handheld has no full-screen keys of its own.
bool takeFlavourKey(const SDL_keysym&) { return false; }

// [D41] Only the console's own 19-button device is read as a joystick: today's
// pads number their buttons otherwise (d-pad up would be Start) and reach the
// game as keys, mapped by the port manager's gptokeyb.
ButtonSet readFlavourJoystick() { return joystickIsHandheldDevice ? readJoystickButtons() : 0; }

// [D25] No window-system connection to wait on: short sleeps, so that a key
// is seen within 8 ms (half a frame at 60 Hz). Each wake pumps SDL 2's
// events, the most of what a still picture costs a battery.
constexpr int32_t restSliceMs = 8;
void waitForInput(int32_t ms) { SDL_Delay(static_cast<uint32_t>(ms < restSliceMs ? ms : restSliceMs)); }

// The handheld's screen is never covered nor goes away: its picture is
// never lost, and its sound never held.
bool flavourPictureLost() { return false; }
void holdSound(bool) {}

void presentFrame()
{
    if (enlargedScreenOpen()) {
        showEnlargedFrame();
    } else {
        SDL_Flip(screenSurface);
    }
    recordFirstFrame();
    pumpEvents();
    restUntilFrameDue();
}
