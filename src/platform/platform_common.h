// What the handheld and desktop flavours share and nothing else needs:
// joystick 0. Included only by their flavour files.
#pragma once

#include "platform/platform.h"

extern SDL_Joystick* joystickHandle;

// Whether the joystick subsystem is up; SDL_JoystickUpdate crashes otherwise.
bool joystickSubsystemUp();
// The 19 buttons of joystick 0 as the device numbers them (nothing held when
// it is not open). The caller has run SDL_JoystickUpdate.
ButtonSet readJoystickButtons();
