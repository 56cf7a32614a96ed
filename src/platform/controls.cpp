// [D43] The controls: the defaults, the controls file's reader and the text
// that `bigtop --write-controls` writes. Nothing here touches a file or SDL's
// state, so the reader is tested and fuzzed on its own.
#include "platform/controls.h"

#include "platform/key_map.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

namespace {

// The game buttons a file can change, in the order the written file lists
// them, with what each does.
struct ButtonEntry {
    ButtonId button;
    const char* name;
    const char* use;
};
constexpr ButtonEntry fileButtons[] = {
    {ButtonA, "A", "start Game A"},
    {ButtonB, "B", "start Game B; confirm the initials"},
    {ButtonX, "X", "show or hide the information pages"},
    {ButtonY, "Y", "not used by the game"},
    {ButtonL, "L", "move the catcher left"},
    {ButtonR, "R", "move the catcher right"},
    {ButtonSelect, "Select", "switch the mono and colour display"},
    {ButtonStart, "Start", "end a game; leave from the demo"},
    {ButtonUp, "Up", "initials: the next letter"},
    {ButtonDown, "Down", "initials: the letter before"},
    {ButtonLeft, "Left", "move the catcher left; initials: cursor left"},
    {ButtonRight, "Right", "move the catcher right; initials: cursor right"},
    {ButtonVolUp, "VolumeUp", "volume up (the first press shows the bar)"},
    {ButtonVolDown, "VolumeDown", "volume down"},
};

// The pad's first eight buttons, as most pads number their face buttons,
// shoulders, back and start.
constexpr ButtonId defaultPad[] = {ButtonA, ButtonB, ButtonX, ButtonY, ButtonL, ButtonR, ButtonSelect, ButtonStart};

// Without a key for these, nobody could start a game, confirm the initials
// or leave: a file that takes all of a button's keys away gives its
// defaults back.
constexpr ButtonId neededButtons[] = {ButtonStart, ButtonA, ButtonB};

// SDL 1.2's key names. Keys named by their character are in printableKeys.
struct KeyName {
    SDLKey key;
    const char* name;
};
constexpr KeyName namedKeys[] = {
    {SDLK_BACKSPACE, "backspace"},
    {SDLK_TAB, "tab"},
    {SDLK_CLEAR, "clear"},
    {SDLK_RETURN, "return"},
    {SDLK_PAUSE, "pause"},
    {SDLK_ESCAPE, "escape"},
    {SDLK_SPACE, "space"},
    {SDLK_COMMA, "comma"}, // SDL says ",", which separates the keys of a line
    {SDLK_DELETE, "delete"},
    {SDLK_KP0, "[0]"},
    {SDLK_KP1, "[1]"},
    {SDLK_KP2, "[2]"},
    {SDLK_KP3, "[3]"},
    {SDLK_KP4, "[4]"},
    {SDLK_KP5, "[5]"},
    {SDLK_KP6, "[6]"},
    {SDLK_KP7, "[7]"},
    {SDLK_KP8, "[8]"},
    {SDLK_KP9, "[9]"},
    {SDLK_KP_PERIOD, "[.]"},
    {SDLK_KP_DIVIDE, "[/]"},
    {SDLK_KP_MULTIPLY, "[*]"},
    {SDLK_KP_MINUS, "[-]"},
    {SDLK_KP_PLUS, "[+]"},
    {SDLK_KP_ENTER, "enter"},
    {SDLK_KP_EQUALS, "equals"},
    {SDLK_UP, "up"},
    {SDLK_DOWN, "down"},
    {SDLK_RIGHT, "right"},
    {SDLK_LEFT, "left"},
    {SDLK_INSERT, "insert"},
    {SDLK_HOME, "home"},
    {SDLK_END, "end"},
    {SDLK_PAGEUP, "page up"},
    {SDLK_PAGEDOWN, "page down"},
    {SDLK_F1, "f1"},
    {SDLK_F2, "f2"},
    {SDLK_F3, "f3"},
    {SDLK_F4, "f4"},
    {SDLK_F5, "f5"},
    {SDLK_F6, "f6"},
    {SDLK_F7, "f7"},
    {SDLK_F8, "f8"},
    {SDLK_F9, "f9"},
    {SDLK_F10, "f10"},
    {SDLK_F11, "f11"},
    {SDLK_F12, "f12"},
    {SDLK_F13, "f13"},
    {SDLK_F14, "f14"},
    {SDLK_F15, "f15"},
    {SDLK_NUMLOCK, "numlock"},
    {SDLK_CAPSLOCK, "caps lock"},
    {SDLK_SCROLLOCK, "scroll lock"},
    {SDLK_RSHIFT, "right shift"},
    {SDLK_LSHIFT, "left shift"},
    {SDLK_RCTRL, "right ctrl"},
    {SDLK_LCTRL, "left ctrl"},
    {SDLK_RALT, "right alt"},
    {SDLK_LALT, "left alt"},
    {SDLK_RMETA, "right meta"},
    {SDLK_LMETA, "left meta"},
    {SDLK_LSUPER, "left super"},
    {SDLK_RSUPER, "right super"},
    {SDLK_MODE, "alt gr"},
    {SDLK_COMPOSE, "compose"},
    {SDLK_HELP, "help"},
    {SDLK_PRINT, "print screen"},
    {SDLK_SYSREQ, "sys req"},
    {SDLK_BREAK, "break"},
    {SDLK_MENU, "menu"},
    {SDLK_POWER, "power"},
    {SDLK_EURO, "euro"},
    {SDLK_UNDO, "undo"},
};

// Every key's name, made once: the table above, the characters, and the
// 96 "world" keys of international layouts.
struct KeyNames {
    std::array<std::string, SDLK_LAST> of;
    KeyNames()
    {
        for (const KeyName& k : namedKeys) of[k.key] = k.name;
        for (int c = '!'; c <= 'z'; ++c) {
            const bool printable = (c <= '@' && c != '%') || c >= '[';
            if (printable && of[c].empty()) of[c] = std::string(1, static_cast<char>(c));
        }
        for (int w = SDLK_WORLD_0; w <= SDLK_WORLD_95; ++w) of[w] = "world " + std::to_string(w - SDLK_WORLD_0);
    }
};
const KeyNames& keyNames()
{
    static const KeyNames names;
    return names;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::optional<SDLKey> keyNamed(std::string_view name)
{
    const KeyNames& names = keyNames();
    for (int k = 0; k < SDLK_LAST; ++k) {
        if (!names.of[k].empty() && sameName(names.of[k], name)) return static_cast<SDLKey>(k);
    }
    return std::nullopt;
}

const ButtonEntry* buttonNamed(std::string_view name)
{
    for (const ButtonEntry& entry : fileButtons) {
        if (sameName(entry.name, name)) return &entry;
    }
    return nullptr;
}

const char* buttonName(int button)
{
    for (const ButtonEntry& entry : fileButtons) {
        if (entry.button == button) return entry.name;
    }
    return "?";
}

// "pad N" (or "padN") with N from 0 to 31; nullopt for anything else.
std::optional<int> padButtonNamed(std::string_view item)
{
    if (item.size() < 4 || !sameName(item.substr(0, 3), "pad")) return std::nullopt;
    const std::string_view number = trim(item.substr(3));
    if (number.empty() || number.size() > 2) return std::nullopt;
    int n = 0;
    for (const char c : number) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n >= padButtonLimit) return std::nullopt;
    return n;
}

// A name from the file as a message quotes it: at most 40 bytes.
std::string quoted(std::string_view text)
{
    // Appended piece by piece: GCC 12 at -O3 warns of an overlap that cannot
    // happen in "'" + std::string(...).
    constexpr size_t longest = 40;
    std::string out = "'";
    out.append(text.substr(0, longest));
    out.append(text.size() > longest ? "...'" : "'");
    return out;
}

bool isPadItem(std::string_view item) { return item.size() >= 3 && sameName(item.substr(0, 3), "pad"); }

// One line that names a button, as far as it could be read.
struct Entry {
    int line = 0;
    ButtonId button = ButtonA;
    bool usable = true; // false: the button keeps its defaults
    std::vector<SDLKey> keys;
    std::vector<int> pads;
};

// Splits the list after '=' and looks every name up; an empty item (a
// trailing comma) is passed over. Sets `wrong` to the first fault.
void readList(std::string_view list, Entry& entry, std::string& wrong)
{
    while (wrong.empty()) {
        const size_t comma = list.find(',');
        const std::string_view item = trim(list.substr(0, comma));
        if (!item.empty()) {
            if (isPadItem(item)) {
                const std::optional<int> pad = padButtonNamed(item);
                if (!pad) {
                    wrong = "no pad button " + quoted(item) + " (pad 0 to pad 31)";
                } else if (std::find(entry.pads.begin(), entry.pads.end(), *pad) != entry.pads.end()) {
                    wrong = "pad " + std::to_string(*pad) + " is named twice";
                } else {
                    entry.pads.push_back(*pad);
                }
            } else if (const std::optional<SDLKey> key = keyNamed(item); !key) {
                wrong = "no key called " + quoted(item) + " (SDL's key names: a, escape, left, [+], left shift, ...)";
            } else if (std::find(entry.keys.begin(), entry.keys.end(), *key) != entry.keys.end()) {
                wrong = quoted(item) + " is named twice";
            } else {
                entry.keys.push_back(*key);
            }
        }
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
}

// Messages beyond this many are counted in one last line, so that a file
// of garbage does not bury everything else on the terminal.
constexpr size_t messageLimit = 20;

class Messages {
  public:
    Messages(const std::string& fileName, std::vector<std::string>& lines) : file_(fileName), out_(lines) {}
    void add(int line, const std::string& what)
    {
        if (shown_ >= messageLimit) {
            ++hidden_;
            return;
        }
        ++shown_;
        std::string message = "bigtop: ";
        message.append(file_);
        if (line > 0) message.append(":").append(std::to_string(line));
        message.append(": ").append(what);
        out_.push_back(std::move(message));
    }
    void finish()
    {
        if (hidden_ > 0)
            out_.push_back("bigtop: " + file_ + ": " + std::to_string(hidden_) + " more wrong lines not shown");
    }

  private:
    const std::string& file_;
    std::vector<std::string>& out_;
    size_t shown_ = 0;
    size_t hidden_ = 0;
};

bool hasKey(const Controls& controls, int button)
{
    for (const ButtonSet keys : controls.ofKey) {
        if (keys & buttonBit(button)) return true;
    }
    return false;
}

} // namespace

Controls defaultControls()
{
    Controls controls;
    for (const KeyBinding& binding : keyBindings) controls.ofKey[binding.sdlKey] |= buttonBit(binding.button);
    for (int i = 0; i < static_cast<int>(std::size(defaultPad)); ++i)
        controls.ofPadButton[i] = buttonBit(defaultPad[i]);
    return controls;
}

Controls readControls(std::string_view text, const std::string& fileName, std::vector<std::string>& messages)
{
    Messages say(fileName, messages);
    std::vector<Entry> entries;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const size_t end = text.find('\n');
        const std::string_view line = trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') continue;
        bool control = false;
        for (const char c : line) control = control || (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f;
        const size_t equals = line.find('=');
        if (control || equals == std::string_view::npos || trim(line.substr(0, equals)).empty()) {
            say.add(lineNumber, std::string("cannot read this line") +
                                    (control ? " (a control character)" : "; write BUTTON = KEY, KEY, pad N"));
            continue;
        }
        const std::string_view name = trim(line.substr(0, equals));
        const ButtonEntry* button = buttonNamed(name);
        if (button == nullptr) {
            say.add(lineNumber, "no button called " + quoted(name) +
                                    " (A, B, X, Y, L, R, Select, Start, Up, Down, Left, Right, VolumeUp, VolumeDown)");
            continue;
        }
        Entry entry;
        entry.line = lineNumber;
        entry.button = button->button;
        std::string wrong;
        readList(line.substr(equals + 1), entry, wrong);
        if (!wrong.empty()) {
            say.add(lineNumber, wrong + "; " + button->name + " keeps its defaults");
            entry.usable = false;
        }
        entries.push_back(std::move(entry));
    }

    // A button set on two lines keeps its defaults: neither line is the
    // one the player meant for sure.
    for (size_t i = 0; i < entries.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (entries[j].button != entries[i].button) continue;
            say.add(entries[i].line, std::string(buttonName(entries[i].button)) + " is set again (first on line " +
                                         std::to_string(entries[j].line) + "); it keeps its defaults");
            entries[i].usable = false;
            entries[j].usable = false;
            break;
        }
    }

    // A key or pad button given to a button on an earlier line cannot go to
    // another: the later line's button keeps its defaults.
    std::array<int, SDLK_LAST> keyLine = {};
    std::array<int, padButtonLimit> padLine = {};
    std::array<ButtonId, SDLK_LAST> keyOwner = {};
    std::array<ButtonId, padButtonLimit> padOwner = {};
    for (Entry& entry : entries) {
        if (!entry.usable) continue;
        std::string wrong;
        for (const SDLKey key : entry.keys) {
            if (keyLine[key] == 0 || !wrong.empty()) continue;
            wrong = quoted(controlsKeyName(key)) + " is already " + buttonName(keyOwner[key]) + "'s (line " +
                    std::to_string(keyLine[key]) + ")";
        }
        for (const int pad : entry.pads) {
            if (padLine[pad] == 0 || !wrong.empty()) continue;
            wrong = "pad " + std::to_string(pad) + " is already " + buttonName(padOwner[pad]) + "'s (line " +
                    std::to_string(padLine[pad]) + ")";
        }
        if (!wrong.empty()) {
            say.add(entry.line, wrong + "; " + buttonName(entry.button) + " keeps its defaults");
            entry.usable = false;
            continue;
        }
        for (const SDLKey key : entry.keys) {
            keyLine[key] = entry.line;
            keyOwner[key] = entry.button;
        }
        for (const int pad : entry.pads) {
            padLine[pad] = entry.line;
            padOwner[pad] = entry.button;
        }
    }

    // Each line takes its button's defaults away and gives it its own keys,
    // which leave whatever button they pressed by default.
    Controls controls = defaultControls();
    for (const Entry& entry : entries) {
        if (!entry.usable) continue;
        const ButtonSet bit = buttonBit(entry.button);
        for (ButtonSet& keys : controls.ofKey) keys &= ~bit;
        for (ButtonSet& pads : controls.ofPadButton) pads &= ~bit;
    }
    for (const Entry& entry : entries) {
        if (!entry.usable) continue;
        for (const SDLKey key : entry.keys) controls.ofKey[key] = buttonBit(entry.button);
        for (const int pad : entry.pads) controls.ofPadButton[pad] = buttonBit(entry.button);
    }

    // Start, A and B always keep a key. Their defaults are keys of their
    // own, so giving one back can take a key from another of the three only
    // if the file gave it that key: a second round settles it.
    const Controls defaults = defaultControls();
    for (int round = 0; round < 3; ++round) {
        for (const ButtonId needed : neededButtons) {
            if (hasKey(controls, needed)) continue;
            std::string keys;
            for (int k = 0; k < SDLK_LAST; ++k) {
                if ((defaults.ofKey[k] & buttonBit(needed)) == 0) continue;
                controls.ofKey[k] = buttonBit(needed);
                keys += (keys.empty() ? "" : ", ") + std::string(controlsKeyName(static_cast<SDLKey>(k)));
            }
            say.add(0, std::string(buttonName(needed)) + " would have no key; it keeps " + keys +
                           " (without Start, A and B nobody could start, confirm or leave)");
        }
    }
    say.finish();
    return controls;
}

std::string defaultControlsText()
{
    std::string text = "# Big Top Bounce: which keys and pad buttons press each of the game's buttons.\n"
                       "# bigtop reads this file at start; standard error says what it cannot use.\n"
                       "#\n"
                       "#   BUTTON = KEY, KEY, pad N, ...\n"
                       "#\n"
                       "# A line replaces that button's defaults only; leave a button out (or put\n"
                       "# a # before its line) to keep its defaults, and leave its list empty to\n"
                       "# give it nothing. Keys go by SDL's names (a, escape, left, space, [+] for\n"
                       "# the keypad's +, left shift, page up, f5, ...; the comma key is \"comma\"),\n"
                       "# in any case; a key pressing one button leaves the button it pressed by\n"
                       "# default. Pad buttons go by the pad's own numbers, 0 to 31; a pad's hat and\n"
                       "# first two axes are always the stick. A wrong line keeps that button's\n"
                       "# defaults, and Start, A and B always keep a key.\n";
    const Controls defaults = defaultControls();
    for (const ButtonEntry& entry : fileButtons) {
        std::string list;
        for (int k = 0; k < SDLK_LAST; ++k) {
            if (defaults.ofKey[k] & buttonBit(entry.button))
                list += (list.empty() ? "" : ", ") + std::string(controlsKeyName(static_cast<SDLKey>(k)));
        }
        for (int p = 0; p < padButtonLimit; ++p) {
            if (defaults.ofPadButton[p] & buttonBit(entry.button))
                list += (list.empty() ? "" : ", ") + std::string("pad ") + std::to_string(p);
        }
        text += "\n# " + std::string(entry.name) + ": " + entry.use + "\n";
        text += std::string(entry.name) + " = " + list + "\n";
    }
    return text;
}

std::string controlsFilePath(const char* xdgConfigHome, const char* home)
{
    constexpr const char* inFolder = "/bigtop/controls.conf";
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') return std::string(xdgConfigHome) + inFolder;
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.config" + inFolder;
    return "";
}

const char* controlsKeyName(SDLKey key)
{
    if (key < 0 || key >= SDLK_LAST) return nullptr;
    const std::string& name = keyNames().of[key];
    return name.empty() ? nullptr : name.c_str();
}
