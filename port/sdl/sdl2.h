// The handheld port's way to SDL 2: the few calls the SDL 1.2 subset needs,
// with no SDL type in sight, so that the SDL 1.2 side (port_sdl.cpp) never
// sees SDL 2's headers, whose names clash with SDL 1.2's.
#pragma once

#include <cstdint>

namespace sdl2 {

// Loads the firmware's libSDL2-2.0.so.0 and its functions; false (with the
// reason in lastError) when it or one of them is missing.
bool load();
const char* lastError();

// SDL 2's init flags are SDL 1.2's for timer, audio and video.
bool init(uint32_t flags);
void quit();
uint32_t ticks();
void delay(uint32_t ms);

// The desktop display's size; false when video is not up.
bool displaySize(int& width, int& height);
// A window of width x height (the whole display when full) showing a
// streaming picture of that size, square pixels, black around it.
bool openScreen(int width, int height, bool full, const char* title);
// Shows 0x00RRGGBB pixels, `pitch` bytes a row, of the screen's size.
void present(const uint32_t* pixels, int pitch);
void closeScreen();
void setTitle(const char* title);
void showCursor(bool shown);

// An input event in SDL 1.2's terms.
struct Event {
    enum Type : uint8_t {
        None,
        Quit,
        KeyDown,
        KeyUp,
        Expose
    } type;
    int key;      // SDL 1.2's SDLKey
    uint16_t mod; // SDL 1.2's modifiers, which are SDL 2's
};
// The next event, if any, after pumping SDL 2's queue.
bool pollEvent(Event& event);

// 16-bit mono at `rate`; `mix` fills `count` samples on the audio thread.
bool openAudio(int rate, int samples, void (*mix)(int16_t* out, int count));
void lockAudio();
void unlockAudio();
void closeAudio();

} // namespace sdl2
