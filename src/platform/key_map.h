// [D23] The keyboard on the handheld's 19 buttons, one row per key, by SDL's key
// (the page's map is web/page/keys.js, by the DOM event's key or code).
#pragma once

#include "platform/platform.h"

struct KeyBinding {
    ButtonId button;
    SDLKey sdlKey;
};

inline constexpr KeyBinding keyBindings[] = {
    {ButtonUp, SDLK_UP},
    {ButtonLeft, SDLK_LEFT},
    {ButtonDown, SDLK_DOWN},
    {ButtonRight, SDLK_RIGHT},
    {ButtonStart, SDLK_ESCAPE},
    {ButtonSelect, SDLK_s},
    {ButtonSelect, SDLK_TAB},
    {ButtonL, SDLK_l},
    {ButtonR, SDLK_r},
    {ButtonA, SDLK_a},
    {ButtonB, SDLK_b},
    {ButtonY, SDLK_y},
    {ButtonX, SDLK_x},
    {ButtonVolUp, SDLK_PLUS},
    {ButtonVolUp, SDLK_EQUALS},
    {ButtonVolUp, SDLK_KP_PLUS},
    {ButtonVolDown, SDLK_MINUS},
    {ButtonVolDown, SDLK_KP_MINUS},
    {ButtonStickPress, SDLK_SPACE},
};
