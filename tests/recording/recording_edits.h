// Editing a recording as a forger would: its readings and rests taken out
// as plain lists, changed, and written back by the documented run-length
// rules (written here afresh, not by the recorder).
#pragma once

#include "recording/recording.h"

#include <cstddef>
#include <optional>
#include <vector>

inline std::vector<ButtonSet> buttonReadings(const Recording& r)
{
    std::vector<ButtonSet> readings;
    ButtonStream stream(r.buttons);
    for (uint32_t i = 0; i < r.reads; ++i) {
        uint32_t held = 0;
        stream.next(held);
        readings.push_back(held);
    }
    return readings;
}

inline void setReadings(Recording& r, const std::vector<ButtonSet>& readings)
{
    r.buttons.clear();
    r.reads = static_cast<uint32_t>(readings.size());
    ButtonSet last = 0;
    uint32_t run = 0;
    for (const ButtonSet held : readings) {
        if (held == last) {
            ++run;
            continue;
        }
        const ButtonSet toggled = held ^ last;
        int single = -1;
        for (int i = 0; i < buttonCount; ++i) {
            if (toggled == buttonBit(i)) single = i;
        }
        putVarint(r.buttons, run * buttonCodes + (single >= 0 ? static_cast<uint32_t>(single) : wholeSetCode));
        if (single < 0) putVarint(r.buttons, held);
        run = 0;
        last = held;
    }
}

// Each rest: nothing when it ended as foretold, else its offset.
inline std::vector<std::optional<int32_t>> clockRests(const Recording& r)
{
    std::vector<std::optional<int32_t>> rests;
    ClockStream stream(r.clock);
    for (uint32_t i = 0; i < r.rests; ++i) {
        bool foretold = true;
        int32_t offset = 0;
        stream.next(foretold, offset);
        rests.push_back(foretold ? std::nullopt : std::optional<int32_t>(offset));
    }
    return rests;
}

inline void setClockRests(Recording& r, const std::vector<std::optional<int32_t>>& rests)
{
    r.clock.clear();
    r.rests = static_cast<uint32_t>(rests.size());
    uint32_t run = 0;
    for (const std::optional<int32_t>& rest : rests) {
        if (!rest || *rest == 0) {
            ++run;
            continue;
        }
        const uint32_t shortRun = run < shortRunLimit ? run : shortRunLimit;
        putVarint(r.clock, zigzag(*rest) << 2 | shortRun);
        if (shortRun == shortRunLimit) putVarint(r.clock, run - shortRunLimit);
        run = 0;
    }
}

// The first reading where one of `buttons` goes down.
inline size_t firstPress(const std::vector<ButtonSet>& readings, ButtonSet buttons)
{
    for (size_t i = 1; i < readings.size(); ++i) {
        if ((readings[i] & buttons) != 0 && (readings[i - 1] & buttons) == 0) return i;
    }
    return readings.size();
}

// The first reading after `from` where what was held then is let go.
inline size_t firstRelease(const std::vector<ButtonSet>& readings, size_t from)
{
    for (size_t i = from + 1; i < readings.size(); ++i) {
        if (readings[i] != readings[from]) return i;
    }
    return readings.size();
}

// The change at reading `at` made one reading later (+1) or sooner (-1).
inline std::vector<ButtonSet> moveChange(std::vector<ButtonSet> readings, size_t at, int by)
{
    if (by > 0) {
        readings[at] = readings[at - 1];
    } else {
        readings[at - 1] = readings[at];
    }
    return readings;
}
