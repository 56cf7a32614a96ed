// [D23] The keyboard on the handheld's 19 buttons, one row per key, read by the
// desktop (by SDL's key) and by the page (by the DOM event's key or code).
#pragma once

#include "platform/platform.h"

struct KeyBinding {
    ButtonId button;
    SDLKey sdlKey;
    // The page finds most keys by their meaning, the layout's letter in either
    // case (`key`), and the keypad's by where they are (`code`), whatever
    // Num Lock makes of them. Unused names are null.
    const char* domKeys[2];
    const char* domCode;
};

inline constexpr KeyBinding keyBindings[] = {
    {ButtonUp, SDLK_UP, {"ArrowUp", nullptr}, nullptr},
    {ButtonLeft, SDLK_LEFT, {"ArrowLeft", nullptr}, nullptr},
    {ButtonDown, SDLK_DOWN, {"ArrowDown", nullptr}, nullptr},
    {ButtonRight, SDLK_RIGHT, {"ArrowRight", nullptr}, nullptr},
    {ButtonStart, SDLK_ESCAPE, {"Escape", nullptr}, nullptr},
    {ButtonSelect, SDLK_s, {"s", "S"}, nullptr},
    {ButtonSelect, SDLK_TAB, {"Tab", nullptr}, nullptr},
    {ButtonL, SDLK_l, {"l", "L"}, nullptr},
    {ButtonR, SDLK_r, {"r", "R"}, nullptr},
    {ButtonA, SDLK_a, {"a", "A"}, nullptr},
    {ButtonB, SDLK_b, {"b", "B"}, nullptr},
    {ButtonY, SDLK_y, {"y", "Y"}, nullptr},
    {ButtonX, SDLK_x, {"x", "X"}, nullptr},
    {ButtonVolUp, SDLK_PLUS, {"+", nullptr}, nullptr},
    {ButtonVolUp, SDLK_EQUALS, {"=", nullptr}, nullptr},
    {ButtonVolUp, SDLK_KP_PLUS, {nullptr, nullptr}, "NumpadAdd"},
    {ButtonVolDown, SDLK_MINUS, {"-", nullptr}, nullptr},
    {ButtonVolDown, SDLK_KP_MINUS, {nullptr, nullptr}, "NumpadSubtract"},
    {ButtonStickPress, SDLK_SPACE, {" ", nullptr}, nullptr},
};
