// The handheld port's way to SDL 2. The library is opened at run time and
// its functions taken by name, as sdl12-compat does: the program then asks
// the firmware for no SDL at link time, and defines SDL 1.2's functions
// itself without clashing with SDL 2's of the same names. Only functions
// that SDL 2.0.0 has are taken, so any firmware's SDL 2 will do.
#include "sdl2.h"

#include <SDL.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The text of the last failure, written by setError and returned by lastError; it stays until the
// next failure overwrites it.
char errorText[256] = "";
// The dlopen handle, null until load succeeds and reset to null when a function is not found;
// several wrappers below test it and do nothing without it.
void* library = nullptr;

// The functions, named as SDL 2 names them, each a pointer of its own type.
// clang-format off
#define SDL2_FUNCTIONS(X) \
    X(SDL_Init) X(SDL_Quit) X(SDL_GetError) X(SDL_GetTicks) X(SDL_Delay) X(SDL_GetDesktopDisplayMode) \
    X(SDL_CreateWindow) X(SDL_DestroyWindow) X(SDL_ShowWindow) X(SDL_SetWindowTitle) X(SDL_CreateRenderer) X(SDL_DestroyRenderer) \
    X(SDL_RenderSetLogicalSize) X(SDL_SetHint) X(SDL_CreateTexture) X(SDL_DestroyTexture) X(SDL_UpdateTexture) \
    X(SDL_RenderClear) X(SDL_RenderCopy) X(SDL_RenderPresent) X(SDL_SetRenderDrawColor) X(SDL_ShowCursor) \
    X(SDL_PollEvent) X(SDL_OpenAudioDevice) X(SDL_CloseAudioDevice) \
    X(SDL_PauseAudioDevice) X(SDL_LockAudioDevice) X(SDL_UnlockAudioDevice)
// clang-format on

struct Functions {
// decltype gives each member the exact pointer type of SDL.h's declaration, so every call through
// f is type-checked against SDL 2's own prototypes.
#define DECLARE(name) decltype(&::name) name;
    SDL2_FUNCTIONS(DECLARE)
#undef DECLARE
};
// All null until load fills them; a successful load leaves every pointer set.
Functions f{};

// The three objects of the open screen: after openScreen they all exist or closeScreen has cleared
// them all.
SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
int screenWidth = 0;
int screenHeight = 0;
// A copy of the title with its terminator; empty until setTitle, so a screen opened before any
// title gets an empty one.
std::vector<char> title;

// 0 means no device, which is also SDL 2's failure value; lockAudio, unlockAudio and closeAudio
// then do nothing.
SDL_AudioDeviceID audioDevice = 0;
// Called on SDL 2's audio thread through audioCallback.
void (*mixer)(int16_t*, int) = nullptr;

void setError(const char* what, const char* why)
{
    // An empty why adds no colon, giving "SDL 2 lacks SDL_Init" rather than "SDL 2 lacks SDL_Init:
    // ".
    std::snprintf(errorText, sizeof errorText, "%s%s%s", what, why[0] != '\0' ? ": " : "", why);
}

void audioCallback(void*, Uint8* stream, int bytes)
{
    // bytes counts bytes and each 16-bit mono sample takes two, so a 1024-byte buffer asks the
    // mixer for 512 samples.
    if (mixer != nullptr) mixer(reinterpret_cast<int16_t*>(stream), bytes / 2);
}

// SDL 2's key codes as SDL 1.2 numbers them: the same below 128, SDL 1.2's
// own values for the keys the game reads beyond.
int keyOf(SDL_Keycode key)
{
    if (key >= 0 && key < 128) return key;
    switch (key) {
    case SDLK_UP: return 273;
    case SDLK_DOWN: return 274;
    case SDLK_RIGHT: return 275;
    case SDLK_LEFT: return 276;
    case SDLK_KP_MINUS: return 269;
    case SDLK_KP_PLUS: return 270;
    case SDLK_KP_ENTER: return 271;
    case SDLK_F11: return 292;
    case SDLK_CLEAR: return 12;
    // 0 marks a key the game does not read; pollEvent skips it, so it never reaches the game.
    default: return 0;
    }
}

} // namespace

namespace sdl2 {

bool load()
{
    if (library != nullptr) return true;
    // RTLD_NOW resolves every symbol at open; RTLD_LOCAL keeps SDL 2's names out of the global
    // scope, reached only through dlsym below.
    library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        setError("cannot load SDL 2", dlerror());
        return false;
    }
// The first name not found closes the library and fails, so after load either every function is
// taken or library is null.
#define TAKE(name)                                                                                                     \
    f.name = reinterpret_cast<decltype(f.name)>(dlsym(library, #name));                                                \
    if (f.name == nullptr) {                                                                                           \
        setError("SDL 2 lacks " #name, "");                                                                            \
        dlclose(library);                                                                                              \
        library = nullptr;                                                                                             \
        return false;                                                                                                  \
    }
    SDL2_FUNCTIONS(TAKE)
#undef TAKE
    return true;
}

const char* lastError() { return errorText; }

bool init(uint32_t flags)
{
    // init is where the library is first loaded.
    if (!load()) return false;
    if (f.SDL_Init(flags) != 0) {
        setError("SDL 2 did not start", f.SDL_GetError());
        return false;
    }
    return true;
}

void quit()
{
    // Audio and the screen are closed before SDL_Quit shuts down the library they belong to; the
    // library stays loaded, so a later init restarts SDL 2 without reloading it.
    if (library == nullptr) return;
    closeAudio();
    closeScreen();
    f.SDL_Quit();
}

uint32_t ticks() { return library != nullptr ? f.SDL_GetTicks() : 0; }

void delay(uint32_t ms)
{
    if (library != nullptr) f.SDL_Delay(ms);
}

bool displaySize(int& width, int& height)
{
    SDL_DisplayMode mode;
    // Display 0's desktop mode; width and height are written only on success.
    if (library == nullptr || f.SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    width = mode.w;
    height = mode.h;
    return true;
}

bool openScreen(int width, int height, bool full, const char* name)
{
    // A screen already open is destroyed first, so a new video mode replaces it; a null name keeps
    // the title set before.
    closeScreen();
    if (name != nullptr) setTitle(name);
    const char* shown = title.empty() ? "" : title.data();
    // Hidden until the renderer is made: an OpenGL renderer makes SDL 2 destroy
    // the window and make another, which would flash up twice.
    window = f.SDL_CreateWindow(shown, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                SDL_WINDOW_HIDDEN | (full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    // A failed window leaves renderer null and a failed renderer leaves texture null, so the
    // single texture test below catches all three failures.
    if (window != nullptr) renderer = f.SDL_CreateRenderer(window, -1, 0);
    // Should the screen differ from the picture, whole pixels stay square.
    f.SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (renderer != nullptr) {
        // SDL 2 scales the width x height picture to the window keeping its shape; the margins
        // take the clear colour set in present.
        f.SDL_RenderSetLogicalSize(renderer, width, height);
        texture = f.SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    }
    if (texture == nullptr) {
        setError("cannot open the screen", f.SDL_GetError());
        closeScreen();
        return false;
    }
    // Shown only now that renderer and texture exist.
    f.SDL_ShowWindow(window);
    screenWidth = width;
    screenHeight = height;
    return true;
}

void present(const uint32_t* pixels, int pitch)
{
    if (texture == nullptr) return;
    // The whole texture is replaced each call; pitch lets a caller's row stride differ from width
    // * 4.
    f.SDL_UpdateTexture(texture, nullptr, pixels, pitch);
    f.SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    // Clearing to black fills the margins the logical size leaves around the picture.
    f.SDL_RenderClear(renderer);
    f.SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    f.SDL_RenderPresent(renderer);
}

void closeScreen()
{
    // Destroyed texture, renderer, window, the reverse of creation; the null tests let this run on
    // a half-opened or already closed screen.
    if (texture != nullptr) f.SDL_DestroyTexture(texture);
    if (renderer != nullptr) f.SDL_DestroyRenderer(renderer);
    if (window != nullptr) f.SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
}

void setTitle(const char* name)
{
    // The copy keeps the terminator, so the caller's string need not outlive the call.
    title.assign(name, name + std::strlen(name) + 1);
    if (window != nullptr) f.SDL_SetWindowTitle(window, title.data());
}

void showCursor(bool shown)
{
    if (library != nullptr) f.SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

bool pollEvent(Event& event)
{
    if (library == nullptr) return false;
    SDL_Event in;
    // Events it does not translate are passed over, so one call returns the next useful event, or
    // false once SDL 2's queue is empty; Event::None is never produced.
    while (f.SDL_PollEvent(&in)) {
        switch (in.type) {
        case SDL_QUIT: event = {Event::Quit, 0, 0}; return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeats are dropped, so each held key gives one KeyDown.
            if (in.key.repeat != 0) continue;
            const int key = keyOf(in.key.keysym.sym);
            if (key == 0) continue;
            event = {in.type == SDL_KEYDOWN ? Event::KeyDown : Event::KeyUp, key, in.key.keysym.mod};
            return true;
        }
        case SDL_WINDOWEVENT:
            if (in.window.event != SDL_WINDOWEVENT_EXPOSED) continue;
            event = {Event::Expose, 0, 0};
            return true;
        default: continue;
        }
    }
    return false;
}

bool openAudio(int rate, int samples, void (*mix)(int16_t*, int))
{
    if (library == nullptr) return false;
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16LSB;
    want.channels = 1;
    want.samples = static_cast<Uint16>(samples);
    want.callback = audioCallback;
    // Set before the device opens, so the callback finds it once the device is unpaused.
    mixer = mix;
    SDL_AudioSpec got{};
    // With no changes allowed, SDL 2 converts to the wanted format itself, so got is not checked.
    audioDevice = f.SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (audioDevice == 0) {
        setError("cannot open the audio device", f.SDL_GetError());
        return false;
    }
    // A new device opens paused; unpausing starts the callbacks.
    f.SDL_PauseAudioDevice(audioDevice, 0);
    return true;
}

void lockAudio()
{
    // The audio callback cannot run while this is held, so channel changes made in between are
    // never seen half done.
    if (audioDevice != 0) f.SDL_LockAudioDevice(audioDevice);
}

void unlockAudio()
{
    if (audioDevice != 0) f.SDL_UnlockAudioDevice(audioDevice);
}

void closeAudio()
{
    // The device is closed before mixer is cleared, and a later openAudio sets both again.
    if (audioDevice != 0) f.SDL_CloseAudioDevice(audioDevice);
    audioDevice = 0;
    mixer = nullptr;
}

} // namespace sdl2
