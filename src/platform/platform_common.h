// What the handheld and desktop flavours share and nothing else needs:
// joystick 0, the keyboard on the 19 buttons, the event queue, the session
// record and the rest between frames. Included only by their flavour files.
#pragma once

#include "platform/controls.h"
#include "platform/platform.h"

#include <cstdint>

extern SDL_Joystick* joystickHandle;
// Joystick 0 is the handheld's own 19-button device, read in its numbering.
extern bool joystickIsHandheldDevice;

// Whether the joystick subsystem is up; SDL_JoystickUpdate crashes otherwise.
bool joystickSubsystemUp();
// The 19 buttons of joystick 0 as the device numbers them (nothing held when
// it is not open). The caller has run SDL_JoystickUpdate.
ButtonSet readJoystickButtons();

// [D43] The keys and pad buttons of each game button; the defaults until a
// flavour chooses others.
void useControls(const Controls& chosen);
const Controls& activeControls();

// [D38] BIGTOP_RECORD=path writes a replay of the session.
void openRecord();
void recordFirstFrame();
void closeRecord();

// Drains the event queue: a close request (SIGINT and SIGTERM included)
// calls the quit handler, a lost picture is shown anew, key presses are
// latched for the next snapshot, and while the window is away it waits.
void pumpEvents();
// After a frame is shown: rests until the game's next change is due or input
// arrives; without word from the game, a millisecond.
void restUntilFrameDue();
// The same while a recording is played again (playbackSource set): the
// recording's clock moves on, and a watched one waits for its real time.
void restForPlayback();

// Each flavour's own part, called by the shared code above.
// A key the flavour acts on itself (the desktop's full-screen keys): true
// when it took it.
bool takeFlavourKey(const SDL_keysym& key);
// Joystick 0 as the flavour reads it; the caller has run SDL_JoystickUpdate.
ButtonSet readFlavourJoystick();
// Sleeps at most `ms`, waking sooner on input where the flavour can tell.
void waitForInput(int32_t ms);
// Whether the window system said the picture was lost (and it is then
// shown whole at the next frame); the rest between frames ends for it.
bool flavourPictureLost();
// Stops the sound where it stands (true) and lets it go on (false), while
// the window is away.
void holdSound(bool held);
