// [D49] The game's clock while a player's game is on, kept by the same rule
// on every flavour, so that a game kept anywhere plays again anywhere: it
// moves only when a rest, a delay or an idle turn ends; a rest that wakes
// late for the tick the game named reads that very tick, and one that input
// woke early reads the tick of the frame before. A game is then its buttons
// and which rests input woke, and nothing of the machine's timing.
#pragma once

#include <cstdint>
#include <optional>

struct HeldClock {
    bool on = false;
    uint32_t tick = 0; // the game's clock
    uint32_t lag = 0;  // how far the machine's clock has run ahead of it

    void hold(bool enable, uint32_t now)
    {
        on = enable;
        tick = now;
        lag = 0;
    }
    uint32_t read(uint32_t now) const { return on ? tick : now; }
    // The machine's clock less what was lost to lateness: the game's ticks.
    uint32_t unlate(uint32_t now) const { return now - (on ? lag : 0); }
    // Where the clock goes when a rest ends: the tick the game named, if the
    // rest reached it (however late); where it was, if input woke the rest
    // first (the lag stays, so the next rest still ends on time). A rest with
    // no word leaves it too. It never goes back.
    void settle(uint32_t now, std::optional<uint32_t> due)
    {
        if (!on) return;
        if (due && static_cast<int32_t>(now - lag - *due) < 0) return;
        if (due && static_cast<int32_t>(*due - tick) > 0) tick = *due;
        lag = now - tick;
    }
    // A delay moves it by exactly its length, however long the machine slept.
    void delayed(uint32_t ms, uint32_t now)
    {
        if (!on) return;
        tick += ms;
        lag = now - tick;
    }
};
