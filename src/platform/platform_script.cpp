#include "platform/platform_script.h"

#include "platform/frame_due.h"
#include "platform/held_clock.h"
#include "platform/screen.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

ScriptSettings settings;
uint32_t now = 0;
HeldClock heldClock;
std::vector<ButtonChange> buttonScript;
// Index of the change in effect at the last reading: the clock mostly runs
// forwards, so a reading starts there instead of at the front of a long script.
size_t buttonCursor = 0;
std::vector<ScriptedEvent> eventScript;
size_t nextScriptedEvent = 0;
std::vector<PresentedFrame> frames;
uint32_t frameCount = 0;
std::vector<SoundRequest> sounds;
std::function<void()> frameHook;
QuitHandler quitHandler = nullptr;
uint32_t quitAt = 0;
bool quitPending = false;
bool joystickOpen = false;

void checkQuit()
{
    if (quitPending && now >= quitAt) {
        quitPending = false;
        if (quitHandler != nullptr) quitHandler();
    }
}

} // namespace

void scriptReset(const ScriptSettings& newSettings)
{
    settings = newSettings;
    now = settings.startMs;
    heldClock.hold(false, now);
    buttonScript.clear();
    buttonCursor = 0;
    eventScript.clear();
    nextScriptedEvent = 0;
    frames.clear();
    frameCount = 0;
    sounds.clear();
    frameHook = nullptr;
    quitHandler = nullptr;
    quitPending = false;
    joystickOpen = false;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_Quit();
    screenSurface = nullptr;
}

void scriptButtons(std::vector<ButtonChange> changes)
{
    buttonScript = std::move(changes);
    buttonCursor = 0;
}

void scriptEvents(std::vector<ScriptedEvent> events)
{
    eventScript = std::move(events);
    nextScriptedEvent = 0;
}

void scriptQuitRequestAt(uint32_t atMs)
{
    quitAt = atMs;
    quitPending = true;
}

void scriptOnFrame(std::function<void()> hook) { frameHook = std::move(hook); }
void scriptAdvance(uint32_t ms) { now += ms; }
void scriptSetTime(uint32_t ms) { now = ms; }
const std::vector<PresentedFrame>& scriptFrames() { return frames; }
const std::vector<SoundRequest>& scriptSounds() { return sounds; }
uint32_t scriptFrameCount() { return frameCount; }
bool scriptJoystickOpen() { return joystickOpen; }

uint32_t scriptChecksum(const SDL_Surface* surface)
{
    // Consecutive frames are mostly the same picture (a frame every
    // millisecond of test clock, a game step every few hundred): a screen
    // equal to the last one checksummed keeps that checksum, and comparing
    // is many times faster than the byte-by-byte hash.
    static std::vector<uint8_t> lastPixels;
    static int lastWidth = -1;
    static int lastHeight = -1;
    static uint32_t lastHash = 0;
    const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
    const auto width = static_cast<size_t>(surface->w);
    bool same = surface->w == lastWidth && surface->h == lastHeight;
    for (int y = 0; same && y < surface->h; ++y) {
        same = std::memcmp(pixels + y * surface->pitch, lastPixels.data() + y * width, width) == 0;
    }
    if (same) return lastHash;

    // FNV-1a over the visible pixels.
    uint32_t hash = 2166136261u;
    lastPixels.resize(width * static_cast<size_t>(surface->h));
    for (int y = 0; y < surface->h; ++y) {
        const uint8_t* row = pixels + y * surface->pitch;
        for (size_t x = 0; x < width; ++x) hash = (hash ^ row[x]) * 16777619u;
        std::memcpy(lastPixels.data() + y * width, row, width);
    }
    lastWidth = surface->w;
    lastHeight = surface->h;
    lastHash = hash;
    return hash;
}

void startMedia() { SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO); }

SDL_Surface* openScreen()
{
    screenSurface = settings.screenAvailable ? openScreenMode() : nullptr;
    return screenSurface;
}

void hideCursor() {}

void stopMedia()
{
    SDL_Quit();
    screenSurface = nullptr;
}

uint32_t ticks()
{
    checkQuit();
    return playbackSource != nullptr ? playbackSource->clock() : heldClock.read(now);
}

// The test clock already moves only at frames, delays and busy-wait turns;
// held, it also keeps the real flavours' rule for where a rest leaves it.
void holdGameClock(bool on) { heldClock.hold(on && settings.holdClock, now); }

void delay(uint32_t ms)
{
    if (playbackSource != nullptr) {
        playbackSource->delayed(ms);
        return;
    }
    now += ms;
    heldClock.delayed(ms, now);
    checkQuit();
}

void idle()
{
    now += settings.idleMs;
    heldClock.settle(now, heldClock.unlate(now));
    checkQuit();
}

void openJoystick() { joystickOpen = true; }
void closeJoystick() { joystickOpen = false; }

namespace {

ButtonSet scriptedButtons()
{
    if (!joystickOpen) return 0;
    if (buttonCursor < buttonScript.size() && buttonScript[buttonCursor].atMs > now) buttonCursor = 0;
    if (buttonCursor >= buttonScript.size() || buttonScript[buttonCursor].atMs > now) return 0;
    while (buttonCursor + 1 < buttonScript.size() && buttonScript[buttonCursor + 1].atMs <= now) ++buttonCursor;
    return buttonScript[buttonCursor].held;
}

} // namespace

ButtonSet readButtons()
{
    checkQuit();
    const ButtonSet held = scriptedButtons();
    return playbackSource != nullptr ? playbackSource->nextButtons(held) : held;
}

void presentFrame()
{
    ++frameCount;
    if (settings.keepFrames && screenSurface != nullptr) frames.push_back({now, scriptChecksum(screenSurface)});
    if (frameHook) frameHook();
    // The game's word is kept for whoever looks (a recording), and used up here.
    const std::optional<uint32_t> due = takeFrameDue();
    if (playbackSource != nullptr) {
        playbackSource->frameShown(due);
        return;
    }
    // The game names ticks of its own clock, behind the test clock by the lag.
    const uint32_t lag = now - heldClock.unlate(now);
    if (settings.restUntilDue && due && static_cast<int32_t>(*due + lag - now) > 0) {
        uint32_t until = *due + lag;
        for (const ButtonChange& change : buttonScript) {
            if (static_cast<int32_t>(change.atMs - now) > 0 && static_cast<int32_t>(change.atMs - until) < 0) {
                until = change.atMs;
            }
        }
        now = until;
    } else {
        now += settings.frameMs;
    }
    heldClock.settle(now, due);
    checkQuit();
}

PlatformEvent nextEvent()
{
    if (nextScriptedEvent < eventScript.size() && eventScript[nextScriptedEvent].atMs <= now) {
        return eventScript[nextScriptedEvent++].event;
    }
    return PlatformEvent::None;
}

void setQuitHandler(QuitHandler handler) { quitHandler = handler; }

void handOverToLauncher()
{
    if (settings.launcherExists) throw LauncherReached{now};
}

void noteSoundRequest(int soundId)
{
    if (settings.keepSounds) sounds.push_back({now, soundId});
}

void noteInitialsEntry(bool) {}
void notePlay(bool) {}

int32_t keptSetting(Setting which) { return scriptKept(which); }
void keepSetting(Setting which, int32_t value)
{
    (which == Setting::Style ? settings.keptStyle : settings.keptVolume) = value;
}
int32_t scriptKept(Setting which) { return which == Setting::Style ? settings.keptStyle : settings.keptVolume; }
void noteGameRecorded(const char*) {}
