// Editing a recording as a forger would: its input taken out as a plain list
// of readings and rests, changed, and coded back; and counting what it holds.
#pragma once

#include "recording/input_code.h"
#include "recording/recording.h"

#include <cstddef>
#include <vector>

inline std::vector<InputEvent> inputEvents(const Recording& r)
{
    std::vector<InputEvent> events;
    decodeInput(r.input, r.reads, r.rests, events);
    return events;
}

inline void setInputEvents(Recording& r, const std::vector<InputEvent>& events)
{
    r.input = encodeInput(events);
    r.reads = 0;
    r.rests = 0;
    for (const InputEvent& event : events) (event.kind == InputKind::Reading ? r.reads : r.rests) += 1;
}

// A recording's button changes, and its rests that input woke or that ended
// anywhere but where the game said.
struct InputTally {
    int changes = 0;
    int stayed = 0;
    int elsewhere = 0;
};

inline InputTally tallyInput(const std::vector<InputEvent>& events)
{
    InputTally tally;
    ButtonSet held = 0;
    for (const InputEvent& event : events) {
        if (event.kind == InputKind::Reading && event.held != held) ++tally.changes;
        if (event.kind == InputKind::Reading) held = event.held;
        if (event.kind == InputKind::Rest && event.end == RestEnd::Stayed) ++tally.stayed;
        if (event.kind == InputKind::Rest && event.end == RestEnd::Elsewhere) ++tally.elsewhere;
    }
    return tally;
}

inline std::vector<ButtonSet> buttonReadings(const Recording& r)
{
    std::vector<ButtonSet> readings;
    for (const InputEvent& event : inputEvents(r)) {
        if (event.kind == InputKind::Reading) readings.push_back(event.held);
    }
    return readings;
}

// The readings replaced in order, the rests where they were: fewer readings
// cut the input before the first one left out, more go on after its end.
inline void setReadings(Recording& r, const std::vector<ButtonSet>& readings)
{
    std::vector<InputEvent> events;
    size_t next = 0;
    for (InputEvent event : inputEvents(r)) {
        if (event.kind == InputKind::Reading) {
            if (next == readings.size()) break;
            event.held = readings[next++];
        }
        events.push_back(event);
    }
    for (; next < readings.size(); ++next) events.push_back({InputKind::Reading, readings[next]});
    setInputEvents(r, events);
}

// The index in `events` of rest number `n`.
inline size_t restAt(const std::vector<InputEvent>& events, size_t n)
{
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].kind == InputKind::Rest && n-- == 0) return i;
    }
    return events.size();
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
