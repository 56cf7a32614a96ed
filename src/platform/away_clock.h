// [D44] The desktop's game clock: the library's ticks less the time the
// window spent away (minimised or unmapped), so that a game left alone waits
// where it stood, as the page's clock does while the page is hidden.
#pragma once

#include <cstdint>

class AwayClock {
  public:
    // The game's time at real tick `real`; while away, the time it left.
    uint32_t now(uint32_t real) const { return away ? stoppedAt : real - lost; }
    bool isAway() const { return away; }
    // The window went away at real tick `real`; a second word changes nothing.
    void leave(uint32_t real)
    {
        if (away) return;
        stoppedAt = now(real);
        away = true;
    }
    // The window is back: the game's time goes on from where it stood.
    void back(uint32_t real)
    {
        if (!away) return;
        lost = real - stoppedAt;
        away = false;
    }

  private:
    bool away = false;
    uint32_t stoppedAt = 0; // the game's time when the window went away
    uint32_t lost = 0;      // real time spent away, all told
};
