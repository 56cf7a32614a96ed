// The scripted platform for tests: a test clock, a button script keyed by
// time, scripted window-system events and a record of what was shown and
// heard. Nothing here sleeps.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <functional>
#include <vector>

// From `atMs` on (until the next change) exactly `held` is held.
struct ButtonChange {
    uint32_t atMs;
    ButtonSet held;
};

struct ScriptedEvent {
    uint32_t atMs;
    PlatformEvent event;
};

struct PresentedFrame {
    uint32_t atMs;
    uint32_t checksum; // of the 320x240 pixels as shown
};

struct SoundRequest {
    uint32_t atMs;
    int soundId;
};

// Thrown by handOverToLauncher when the script says a launcher exists, so a
// test can see where the program ended.
struct LauncherReached {
    uint32_t atMs;
};

struct ScriptSettings {
    uint32_t startMs = 0;
    uint32_t frameMs = 1; // clock advance per presented frame
    uint32_t idleMs = 1;  // clock advance per busy-wait turn
    bool screenAvailable = true;
    bool launcherExists = true; // false: handOverToLauncher returns
    bool keepFrames = true;
    bool keepSounds = true; // false: sound requests are not recorded (nothing grows per frame)
    // The settings the machine keeps across visits (noSetting: none, as on
    // the desktop); keepSetting changes them here.
    int32_t keptStyle = noSetting;
    int32_t keptVolume = noSetting;
    // A frame rests as the desktop's does: until the tick the game named, or
    // sooner until the next scripted button change; frameMs when it named none.
    bool restUntilDue = false;
    // During a player's game the clock the game reads is held as the real
    // flavours hold theirs (held_clock.h); the frames' and sounds' times
    // stay the test clock's.
    bool holdClock = false;
};

// Resets clock, script and records; (re)starts SDL with the dummy video driver.
void scriptReset(const ScriptSettings& settings = {});
void scriptButtons(std::vector<ButtonChange> changes);
void scriptEvents(std::vector<ScriptedEvent> events);
// The quit handler is called at the first platform call at or after `atMs`.
void scriptQuitRequestAt(uint32_t atMs);
// Called after every presented frame, before the clock moves on.
void scriptOnFrame(std::function<void()> hook);
void scriptAdvance(uint32_t ms);
void scriptSetTime(uint32_t ms);

const std::vector<PresentedFrame>& scriptFrames();
const std::vector<SoundRequest>& scriptSounds();
uint32_t scriptFrameCount();
uint32_t scriptChecksum(const SDL_Surface* surface);
bool scriptJoystickOpen();
// What keepSetting last kept, or what the settings started with.
int32_t scriptKept(Setting which);
