// The game's word of when its next frame is due, kept for the next rest by
// the flavours that rest between frames (the handheld runs flat out, the test
// platform has its own clock).
#include "platform/frame_due.h"

#include "platform/platform.h"

namespace {

// The earliest tick the game named for its next change since the last rest.
bool frameDueSet = false;
uint32_t frameDue = 0;

} // namespace

void frameDueBy(uint32_t tick)
{
    if (!frameDueSet || static_cast<int32_t>(tick - frameDue) < 0) frameDue = tick;
    frameDueSet = true;
}

std::optional<uint32_t> takeFrameDue()
{
    if (!frameDueSet) return std::nullopt;
    frameDueSet = false;
    return frameDue;
}

std::optional<uint32_t> peekFrameDue()
{
    if (!frameDueSet) return std::nullopt;
    return frameDue;
}
