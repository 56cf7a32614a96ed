// [D42] The subset of SDL 1.2 this game's handheld flavour uses, over the
// firmware's SDL 2 (sdl2.cpp): start-up, errors, the clock, the screen,
// events and the keyboard. The surfaces are the page's SDL 1.2
// subset (web/sdl/video.cpp), with SDL 1.2's software rules.
#include "sdl2.h"
#include "websdl.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

Uint32 initialised = 0;
char errorText[256] = "";
Uint8 keyState[SDLK_LAST];
// SDL 1.2's event queue, in front of SDL 2's.
constexpr int queueSize = 128;
SDL_Event queue[queueSize];
int queueHead = 0;
int queueCount = 0;
bool screenOpen = false;
std::vector<Uint32> screenPixels;
char caption[128] = "";

void takeBackendError() { webSetError(sdl2::lastError()); }

bool push(const SDL_Event& event)
{
    if (queueCount == queueSize) return false;
    queue[(queueHead + queueCount++) % queueSize] = event;
    return true;
}

// Moves SDL 2's events into SDL 1.2's queue, keeping the keyboard's state.
void pump()
{
    if ((initialised & SDL_INIT_VIDEO) == 0) return;
    sdl2::Event in;
    while (sdl2::pollEvent(in)) {
        SDL_Event out{};
        switch (in.type) {
        case sdl2::Event::Quit: out.type = SDL_QUIT; break;
        case sdl2::Event::KeyDown:
        case sdl2::Event::KeyUp:
            out.type = in.type == sdl2::Event::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
            out.key.state = in.type == sdl2::Event::KeyDown ? SDL_PRESSED : SDL_RELEASED;
            out.key.keysym.sym = static_cast<SDLKey>(in.key);
            out.key.keysym.mod = static_cast<SDLMod>(in.mod);
            keyState[in.key] = out.key.state;
            break;
        case sdl2::Event::Expose: out.type = SDL_VIDEOEXPOSE; break;
        case sdl2::Event::None: continue;
        }
        push(out);
    }
}

// The screen as SDL 2 shows it: a 32-bit screen as it stands, an 8-bit one
// through its palette.
void presentScreen()
{
    SDL_Surface* screen = webScreen();
    if (screen == nullptr || !screenOpen) return;
    if (screen->format->BitsPerPixel == 32) {
        sdl2::present(static_cast<const Uint32*>(screen->pixels), screen->pitch);
        return;
    }
    const SDL_Color* colours = screen->format->palette->colors;
    for (int y = 0; y < screen->h; ++y) {
        const Uint8* in = static_cast<const Uint8*>(screen->pixels) + y * screen->pitch;
        Uint32* out = screenPixels.data() + static_cast<size_t>(y) * screen->w;
        for (int x = 0; x < screen->w; ++x) {
            const SDL_Color c = colours[in[x]];
            out[x] = (Uint32{c.r} << 16) | (Uint32{c.g} << 8) | c.b;
        }
    }
    sdl2::present(screenPixels.data(), screen->w * 4);
}

} // namespace

void webSetError(const char* text) { std::snprintf(errorText, sizeof errorText, "%s", text); }

extern "C" {

// Defined in video.cpp: closes the screen.
void webCloseScreen();

// [D41] SDL 2's joysticks are never started: today's pads reach the game as
// keys (the port manager's gptokeyb), and read as joysticks too they would
// press other buttons. (SDL 2.0.14 also crashes leaving its joystick
// subsystem under qemu.) The joystick "starts", and opens none.
int SDL_Init(Uint32 flags)
{
    if (!sdl2::init(flags & (SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO))) {
        takeBackendError();
        return -1;
    }
    initialised |= flags;
    return 0;
}

Uint32 SDL_WasInit(Uint32 flags)
{
    if (flags == 0) flags = SDL_INIT_EVERYTHING;
    return initialised & flags;
}

void SDL_Quit(void)
{
    webCloseScreen();
    screenOpen = false;
    sdl2::quit();
    initialised = 0;
    queueCount = 0;
    std::memset(keyState, 0, sizeof keyState);
}

char* SDL_GetError(void) { return errorText; }

Uint32 SDL_GetTicks(void) { return sdl2::ticks(); }

void SDL_Delay(Uint32 ms) { sdl2::delay(ms); }

int SDL_ShowCursor(int toggle)
{
    static int shown = 1;
    if (toggle >= 0) {
        shown = toggle;
        sdl2::showCursor(shown != 0);
    }
    return shown;
}

const SDL_VideoInfo* SDL_GetVideoInfo(void)
{
    static SDL_VideoInfo info;
    int width = 0;
    int height = 0;
    if (sdl2::displaySize(width, height)) {
        info.current_w = width;
        info.current_h = height;
    }
    return &info;
}

void SDL_WM_SetCaption(const char* title, const char*)
{
    if (title == nullptr) return;
    std::snprintf(caption, sizeof caption, "%s", title);
    sdl2::setTitle(caption);
}

// The port's screen has no window frame to show an icon in.
void SDL_WM_SetIcon(SDL_Surface*, Uint8*) {}

// Defined in video.cpp, the surface of the mode; opened here on SDL 2 too.
SDL_Surface* webSetVideoMode(int width, int height, int bpp, Uint32 flags);

SDL_Surface* SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags)
{
    SDL_Surface* screen = webSetVideoMode(width, height, bpp, flags);
    if (screen == nullptr) return nullptr;
    screenOpen = sdl2::openScreen(width, height, (flags & SDL_FULLSCREEN) != 0, caption[0] != '\0' ? caption : nullptr);
    if (!screenOpen) {
        takeBackendError();
        webCloseScreen();
        return nullptr;
    }
    // An 8-bit screen is shown through its palette, in a picture of its own.
    screenPixels.assign(bpp == 8 ? static_cast<size_t>(width) * height : 0, 0);
    return screen;
}

int SDL_Flip(SDL_Surface*)
{
    presentScreen();
    return 0;
}

// [D42] The whole screen is sent whatever the rectangle: SDL 2 shows whole
// frames.
void SDL_UpdateRect(SDL_Surface*, Sint32, Sint32, Uint32, Uint32) { presentScreen(); }

void SDL_PumpEvents(void) { pump(); }

int SDL_PollEvent(SDL_Event* event)
{
    pump();
    if (queueCount == 0) return 0;
    if (event != nullptr) {
        *event = queue[queueHead];
        queueHead = (queueHead + 1) % queueSize;
        --queueCount;
    }
    return 1;
}

// The peeks the game makes: is anything waiting? Other actions are not here.
int SDL_PeepEvents(SDL_Event* events, int count, SDL_eventaction action, Uint32)
{
    if (action != SDL_PEEKEVENT) {
        webSetError("Only peeking here");
        return -1;
    }
    const int n = queueCount < count ? queueCount : count;
    for (int i = 0; i < n; ++i) events[i] = queue[(queueHead + i) % queueSize];
    return n;
}

int SDL_PushEvent(SDL_Event* event) { return push(*event) ? 0 : -1; }

Uint8* SDL_GetKeyState(int* count)
{
    if (count != nullptr) *count = SDLK_LAST;
    return keyState;
}

SDL_Joystick* SDL_JoystickOpen(int)
{
    webSetError("The port reads the pad as keys");
    return nullptr;
}

// Never asked of a joystick that is not there; nothing is held.
int SDL_JoystickNumButtons(SDL_Joystick*) { return 0; }
Uint8 SDL_JoystickGetButton(SDL_Joystick*, int) { return 0; }
void SDL_JoystickUpdate(void) {}
void SDL_JoystickClose(SDL_Joystick*) {}

} // extern "C"
