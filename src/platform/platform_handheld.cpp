// The handheld flavour: the console's bare 320x240 screen and its 19-button
// joystick, frame loops that run flat out, no window system.
#include "platform/platform_common.h"
#include "platform/screen.h"

void startMedia() { SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK); }

SDL_Surface* openScreen()
{
    screenSurface = openScreenMode();
    return screenSurface;
}

void stopMedia()
{
    SDL_Quit();
    screenSurface = nullptr;
}

void delay(uint32_t ms) { SDL_Delay(ms); }

// Busy waits spin: nothing else runs on the console.
void idle() {}

void openJoystick() { joystickHandle = SDL_JoystickOpen(0); }

ButtonSet readButtons()
{
    if (!joystickSubsystemUp()) return 0;
    SDL_JoystickUpdate();
    return readJoystickButtons();
}

void presentFrame() { SDL_Flip(screenSurface); }

void frameDueBy(uint32_t) {}

// No window system on the console asks the game to end.
void setQuitHandler(QuitHandler) {}
