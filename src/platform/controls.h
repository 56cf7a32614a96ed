// [D43] Which keys and pad buttons press each of the game's buttons: the
// defaults (key_map.h and the pad's first eight buttons), and the desktop's
// controls file that changes them button by button.
#pragma once

#include "platform/platform.h"

#include <string>
#include <string_view>
#include <vector>

// Pad buttons a controls file can name: 0 to 31.
constexpr int padButtonLimit = 32;

struct Controls {
    // The game buttons each keyboard key presses (SDL's key numbers).
    ButtonSet ofKey[SDLK_LAST] = {};
    // The game buttons each pad button presses, for a pad that is not the
    // handheld's own 19-button device. Its hat and first two axes are the
    // stick whatever the file says.
    ButtonSet ofPadButton[padButtonLimit] = {};
};

// The keyboard of key_map.h and the pad's first eight buttons as A, B, X, Y,
// L, R, Select and Start.
Controls defaultControls();

// The text of a controls file laid over the defaults. `fileName` names the
// file in the messages: one line each (no newline) for every entry that is
// wrong, and for Start, A or B left without a key.
Controls readControls(std::string_view text, const std::string& fileName, std::vector<std::string>& messages);

// A controls file that says the defaults, with a comment on every entry:
// what `bigtop --write-controls` writes.
std::string defaultControlsText();

// Where the controls file is: $XDG_CONFIG_HOME/bigtop/controls.conf, or
// $HOME/.config/bigtop/controls.conf when XDG_CONFIG_HOME is unset, empty or
// not an absolute path; empty when neither names a place. Null stands for
// an unset variable.
std::string controlsFilePath(const char* xdgConfigHome, const char* home);

// SDL 1.2's name of a key (as SDL_GetKeyName gives it, the comma written
// "comma"), or null for a key without one.
const char* controlsKeyName(SDLKey key);
