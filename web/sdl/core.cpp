// The subset of SDL 1.2 this game uses, for the browser: start-up, shutdown,
// errors and the clock. SDL_GetTicks counts from SDL_Init as in SDL 1.2, on
// a clock that stands still while the page is hidden (clock.js); SDL_Delay
// hands the thread back to the browser (ASYNCIFY) for the rest.
#include "websdl.h"

#include <cstdio>

// clock.js: the game's clock in milliseconds, and a rest on it.
extern "C" double bigtop_web_now();
extern "C" void bigtop_web_sleep(int ms, int wakeable);

namespace {

Uint32 initialised = 0;
double startedAt = 0;
char errorText[256] = "";

} // namespace

void webSetError(const char* text) { std::snprintf(errorText, sizeof errorText, "%s", text); }

extern "C" {

int SDL_Init(Uint32 flags)
{
    if (initialised == 0) startedAt = bigtop_web_now();
    initialised |= flags;
    return 0;
}

Uint32 SDL_WasInit(Uint32 flags)
{
    if (flags == 0) flags = SDL_INIT_EVERYTHING;
    return initialised & flags;
}

// Defined in video.cpp: closes the screen.
void webCloseScreen();

void SDL_Quit(void)
{
    webCloseScreen();
    initialised = 0;
}

char* SDL_GetError(void) { return errorText; }

Uint32 SDL_GetTicks(void) { return static_cast<Uint32>(bigtop_web_now() - startedAt); }

void SDL_Delay(Uint32 ms) { bigtop_web_sleep(static_cast<int>(ms), 0); }

int SDL_ShowCursor(int toggle)
{
    static int shown = 1;
    if (toggle >= 0) shown = toggle;
    return shown;
}

} // extern "C"
