// The button readers and the master volume.
#pragma once

#include <cstdint>

extern int32_t volumeLevel;     // 0..128, a multiple of 16
extern uint32_t volumeBarStart; // tick count of the last volume press, 0 = bar hidden
