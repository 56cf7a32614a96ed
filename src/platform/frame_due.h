// When the game needs its next frame, for the flavours that rest between
// frames (desktop and web): frameDueBy (platform.h) keeps the word, the rest
// after presentFrame takes it.
#pragma once

#include <cstdint>
#include <optional>

// The earliest tick the game named since the last call, if it named one;
// forgotten with the call, so each rest uses a word once.
std::optional<uint32_t> takeFrameDue();
// The word the next rest will take, left in place.
std::optional<uint32_t> peekFrameDue();
