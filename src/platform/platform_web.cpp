// The web flavour: the game in a browser page. The screen is the web SDL
// layer's 8-bit surface, copied to the page's canvas when it changed; keys
// come from the html5 API (browser repeats dropped) with the page's map,
// touch buttons and gamepads from the page; every rest hands the thread back
// to the browser (ASYNCIFY), so the game's blocking loops need no rewrite,
// and a frame's rest lasts until the game's next change or input. While the
// page is hidden the clock stands still (web/sdl/clock.js) and the game with
// it. A player's game runs on the held game clock the desktop keeps, so the
// page's games are kept and verified as the desktop's are; a recording
// watched in the page plays at its own pace, the page's input only able to
// leave it. Leaving shows the page's "thanks for playing" card instead of a
// launcher. The test page watches every frame and every button snapshot
// through web_notes.h, which does nothing here.
#include "platform/frame_due.h"
#include "platform/held_clock.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "platform/tap_latch.h"
#include "platform/web_notes.h"

#include <emscripten.h>

#include <cstring>
#include <emscripten/html5.h>
#include <optional>

// web/sdl/clock.js: rests ms milliseconds of the game's clock (ASYNCIFY);
// a wakeable rest also ends at the page's next input.
extern "C" void bigtop_web_sleep(int ms, int wakeable);

namespace {

QuitHandler quitHandler = nullptr;

// The keys held now, by physical key, so a key released with another
// modifier than it was pressed with still lets go.
struct HeldKey {
    char code[32];
    int button;
};
constexpr int maxHeldKeys = 16;
HeldKey heldKeys[maxHeldKeys];
TapLatch taps;

// The failure waits' event queue; full means new events are dropped.
constexpr int eventQueueSize = 32;
PlatformEvent eventQueue[eventQueueSize];
int eventHead = 0;
int eventCount = 0;

// The last frame sent to the canvas: an unchanged frame is not sent again.
Uint8 shownPixels[screenWidth * screenHeight];
SDL_Color shownPalette[256];
bool frameShown = false;

// clang-format off
EM_JS(void, webWake, (), {
    var page = Module["bigtopPage"];
    if (page) page.wake();
});
// clang-format on

void queueEvent(PlatformEvent event)
{
    if (eventCount == eventQueueSize) return;
    eventQueue[(eventHead + eventCount) % eventQueueSize] = event;
    ++eventCount;
}

// clang-format off
EM_JS(int, webButtonOfKey, (const char* key, const char* code), {
    var page = Module["bigtopPage"];
    return page ? page.buttonOfKey(UTF8ToString(key), UTF8ToString(code)) : -1;
});
// clang-format on

// The page's keyboard map (web/page/keys.js), the desktop's unless the
// player has changed it.
int buttonOfKey(const EmscriptenKeyboardEvent& event) { return webButtonOfKey(event.key, event.code); }

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* event, void*)
{
    if (event->repeat) return buttonOfKey(*event) >= 0;
    webWake();
    queueEvent(std::strcmp(event->key, "Escape") == 0 ? PlatformEvent::LeaveKey : PlatformEvent::Press);
    const int button = buttonOfKey(*event);
    if (button < 0) return EM_FALSE;
    taps.press(button);
    for (HeldKey& held : heldKeys) {
        if (held.code[0] != '\0' && std::strcmp(held.code, event->code) != 0) continue;
        std::strncpy(held.code, event->code, sizeof held.code - 1);
        held.button = button;
        break;
    }
    return EM_TRUE;
}

EM_BOOL onKeyUp(int, const EmscriptenKeyboardEvent* event, void*)
{
    bool known = false;
    for (HeldKey& held : heldKeys) {
        if (held.code[0] == '\0' || std::strcmp(held.code, event->code) != 0) continue;
        held.code[0] = '\0';
        known = true;
    }
    if (known) webWake();
    return known ? EM_TRUE : EM_FALSE;
}

// A window that loses the focus never hears the key releases.
EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void*)
{
    for (HeldKey& held : heldKeys) held.code[0] = '\0';
    return EM_FALSE;
}

bool pageClosing = false;

// clang-format off
EM_JS(int, webPageButtons, (), {
    var page = Module["bigtopPage"];
    return page ? page.takeButtons() : 0;
});
EM_JS(void, webShowFrame, (const void* pixels, int pixelBytes, const void* palette, int paletteBytes), {
    var page = Module["bigtopPage"];
    if (page) {
        page.showFrame(HEAPU8.subarray(pixels, pixels + pixelBytes), HEAPU8.subarray(palette, palette + paletteBytes));
    }
});
EM_JS(void, webInitialsEntry, (int open), {
    var page = Module["bigtopPage"];
    if (page) page.initialsEntry(open !== 0);
});
EM_JS(void, webPlay, (int inPlay), {
    var page = Module["bigtopPage"];
    if (page) page.play(inPlay !== 0);
});
// [D46] The display style and the volume, kept in the browser's storage for
// the page, beside the high-score table; -1 when none is kept or the storage
// cannot be read (a private window, storage turned off).
EM_JS(int, webKeptSetting, (int which), {
    try {
        var text = localStorage.getItem(which === 0 ? "bigtop-colour" : "bigtop-volume");
        if (text == null || text.length == 0) return -1;
        var value = Number(text);
        return Number.isInteger(value) && value >= 0 && value < 10000 ? value : -1;
    } catch (e) {
        return -1;
    }
});
EM_JS(void, webKeepSetting, (int which, int value), {
    try {
        localStorage.setItem(which === 0 ? "bigtop-colour" : "bigtop-volume", String(value));
    } catch (e) {
        // No storage: the setting lasts for this visit only.
    }
});
EM_JS(void, webShowThanks, (), {
    var page = Module["bigtopPage"];
    if (page) page.showThanks();
});
EM_JS(int, webPlayAgainAsked, (), {
    var page = Module["bigtopPage"];
    return page && page.playAgainAsked ? 1 : 0;
});
EM_JS(void, webPlayAgain, (), {
    Module["bigtopPage"].playAgain();
});
EM_JS(void, webGameRecorded, (const char* text), {
    var page = Module["bigtopPage"];
    if (page && page.gameRecorded) page.gameRecorded(UTF8ToString(text));
});
// clang-format on

// [D49] The game's clock while a player's game is on, as the desktop keeps it.
HeldClock heldClock;

void settleGameClock(std::optional<uint32_t> due) { heldClock.settle(SDL_GetTicks(), due); }

// A watched recording's frame: marked, shown, then its time in the
// recording waited out; input (Start leaving) ends a wait early.
void restForPlayback()
{
    playbackSource->frameShown(takeFrameDue());
    for (uint32_t left = playbackSource->realWaitMs(); left > 0; left = playbackSource->realWaitMs()) {
        bigtop_web_sleep(static_cast<int>(left), 1);
    }
}

} // namespace

// [D33] The page is going away (closed, reloaded, left): the game loop will not run
// again, so the quit handler runs here and now, saving a score being entered.
// Its file is written at once; the IndexedDB copy is started on the way out.
extern "C" EMSCRIPTEN_KEEPALIVE void bigtopPageClosing()
{
    if (quitHandler == nullptr || pageClosing) return;
    pageClosing = true;
    const QuitHandler handler = quitHandler;
    quitHandler = nullptr;
    handler();
}

void startMedia()
{
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKeyDown);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKeyUp);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onBlur);
}

SDL_Surface* openScreen()
{
    screenSurface = openScreenMode();
    frameShown = false;
    return screenSurface;
}

void hideCursor() { SDL_ShowCursor(0); }

void stopMedia()
{
    SDL_Quit();
    screenSurface = nullptr;
}

uint32_t ticks()
{
    if (playbackSource != nullptr) return playbackSource->clock();
    return heldClock.read(SDL_GetTicks());
}

void delay(uint32_t ms)
{
    if (playbackSource != nullptr) {
        playbackSource->delayed(ms);
        return;
    }
    SDL_Delay(ms);
    heldClock.delayed(ms, SDL_GetTicks());
}

void holdGameClock(bool on) { heldClock.hold(on, SDL_GetTicks()); }

// A browser clamps short timers to about 4 ms: that is one rest here.
void idle()
{
    SDL_Delay(1);
    settleGameClock(heldClock.unlate(SDL_GetTicks()));
}

void openJoystick() {}
void closeJoystick() {}

ButtonSet readButtons()
{
    ButtonSet held = taps.take() | static_cast<ButtonSet>(webPageButtons());
    for (const HeldKey& key : heldKeys) {
        if (key.code[0] != '\0') held |= buttonBit(key.button);
    }
    if (playbackSource != nullptr) held = playbackSource->nextButtons(held);
    webNoteButtons(held);
    return held;
}

void presentFrame()
{
    SDL_Surface* screen = screenSurface;
    if (playbackSource != nullptr && screen != nullptr) playbackSource->markFrame();
    if (screen != nullptr && screen->w * screen->h == static_cast<int>(sizeof shownPixels) &&
        screen->pitch == screen->w) {
        const SDL_Palette* palette = screen->format->palette;
        if (!frameShown || std::memcmp(shownPixels, screen->pixels, sizeof shownPixels) != 0 ||
            std::memcmp(shownPalette, palette->colors, sizeof shownPalette) != 0) {
            std::memcpy(shownPixels, screen->pixels, sizeof shownPixels);
            std::memcpy(shownPalette, palette->colors, sizeof shownPalette);
            frameShown = true;
            webShowFrame(shownPixels, sizeof shownPixels, shownPalette, sizeof shownPalette);
        }
    }
    webNoteFrameDone();
    if (playbackSource != nullptr) {
        restForPlayback();
        return;
    }
    // [D35] The frame loops run flat out on the handheld; here every frame hands
    // the thread back to the browser, until the game's next change is due or
    // input wakes it. Without word from the game: one timer (about 4 ms).
    const std::optional<uint32_t> due = takeFrameDue();
    if (!due) {
        SDL_Delay(1);
    } else {
        // The game names ticks of its own clock, behind the browser's by the lag.
        const auto left = static_cast<int32_t>(*due - heldClock.unlate(SDL_GetTicks()));
        if (!taps.any()) bigtop_web_sleep(left > 0 ? left : 0, 1);
    }
    settleGameClock(due);
}

PlatformEvent nextEvent()
{
    if (eventCount == 0) return PlatformEvent::None;
    const PlatformEvent event = eventQueue[eventHead];
    eventHead = (eventHead + 1) % eventQueueSize;
    --eventCount;
    return event;
}

void setQuitHandler(QuitHandler handler) { quitHandler = handler; }

// [D34] There is no launcher: the page thanks the player and starts the game
// afresh on a key or a click. Never returns.
void handOverToLauncher()
{
    quitHandler = nullptr;
    if (pageClosing) return;
    webShowThanks();
    while (webPlayAgainAsked() == 0) bigtop_web_sleep(60000, 1);
    webPlayAgain();
    for (;;) bigtop_web_sleep(60000, 0);
}

void noteSoundRequest(int) {}

// The page offers the game just played for sharing.
void noteGameRecorded(const char* text) { webGameRecorded(text); }

// On a touch screen the page says which buttons change and move the letters.
void noteInitialsEntry(bool open) { webInitialsEntry(open ? 1 : 0); }

// The page offers its pause in play only.
void notePlay(bool inPlay) { webPlay(inPlay ? 1 : 0); }

int32_t keptSetting(Setting which) { return webKeptSetting(which == Setting::Style ? 0 : 1); }
// A watched game's presses change its volume and style, never the player's.
void keepSetting(Setting which, int32_t value)
{
    if (playbackSource == nullptr) webKeepSetting(which == Setting::Style ? 0 : 1, value);
}
