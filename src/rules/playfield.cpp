/*
 * Defines the playfield's shared tables and two reset helpers. The constant table holds each of
 * the 44 segments' starting values: a sheet rectangle, a screen rectangle of the same size, and an
 * unlit flag. The live segment table starts as an element-by-element copy of that table, and game
 * code changes only its lit flags. The faller slots and game state start zeroed, and the helpers
 * below reset them in bulk.
 */
#include "rules/playfield.h"

namespace {

// Both rectangles take the same width and height, so each segment is copied at its sheet size; lit
// always starts at 0.
constexpr DisplaySegment seg(Sint16 sx, Sint16 sy, Uint16 w, Uint16 h, Sint16 x, Sint16 y)
{
    return DisplaySegment{0, SDL_Rect{sx, sy, w, h}, SDL_Rect{x, y, w, h}};
}

} // namespace

// clang-format off
const SegmentTable initialSegmentTable = {
    // catcher in lanes 0-2
    seg(0, 84, 73, 41, 31, 162),
    seg(73, 84, 73, 41, 109, 162),
    seg(146, 84, 73, 41, 181, 162),
    // path positions 0-22
    seg(0, 0, 26, 28, 22, 50),
    seg(26, 0, 26, 28, 33, 75),
    seg(52, 0, 26, 28, 18, 94),
    seg(78, 0, 26, 28, 40, 104),
    seg(104, 0, 26, 28, 45, 131),
    seg(130, 0, 26, 28, 55, 160),
    seg(156, 0, 26, 28, 65, 131),
    seg(182, 0, 26, 28, 71, 104),
    seg(0, 28, 26, 28, 80, 75),
    seg(26, 28, 26, 28, 94, 50),
    seg(52, 28, 26, 28, 111, 75),
    seg(78, 28, 26, 28, 115, 104),
    seg(104, 28, 26, 28, 121, 131),
    seg(130, 28, 26, 28, 133, 160),
    seg(156, 28, 26, 28, 144, 131),
    seg(182, 28, 26, 28, 148, 104),
    seg(0, 56, 26, 28, 166, 79),
    seg(26, 56, 26, 28, 183, 104),
    seg(52, 56, 26, 28, 190, 131),
    seg(78, 56, 26, 28, 204, 160),
    seg(104, 56, 26, 28, 219, 131),
    seg(130, 56, 26, 28, 238, 108),
    seg(156, 56, 26, 28, 250, 131),
    // crashed faller under lanes 0-2
    seg(0, 125, 25, 26, 54, 196),
    seg(25, 125, 25, 26, 130, 196),
    seg(50, 125, 25, 26, 202, 196),
    // impact marks left and right of each crash
    seg(0, 151, 21, 14, 34, 202),
    seg(21, 151, 21, 14, 79, 202),
    seg(0, 151, 21, 14, 108, 202),
    seg(21, 151, 21, 14, 156, 202),
    seg(0, 151, 21, 14, 180, 202),
    seg(21, 151, 21, 14, 226, 202),
    // miss markers, first to third
    seg(182, 56, 19, 25, 284, 32),
    seg(182, 56, 19, 25, 264, 32),
    seg(182, 56, 19, 25, 244, 32),
    // scenery: platform, wagon, banner
    seg(264, 0, 38, 209, 10, 13),
    seg(208, 0, 56, 81, 252, 134),
    seg(115, 125, 113, 38, 31, 13),
    // labels MISS, GAME A, GAME B
    seg(228, 138, 36, 12, 244, 16),
    seg(203, 229, 57, 11, 16, 222),
    seg(263, 229, 57, 11, 250, 222),
};
// clang-format on

SegmentTable segmentTable = {
#define S(i) initialSegmentTable[i]
    S(0),  S(1),  S(2),  S(3),  S(4),  S(5),  S(6),  S(7),  S(8),  S(9),  S(10), S(11), S(12), S(13), S(14),
    S(15), S(16), S(17), S(18), S(19), S(20), S(21), S(22), S(23), S(24), S(25), S(26), S(27), S(28), S(29),
    S(30), S(31), S(32), S(33), S(34), S(35), S(36), S(37), S(38), S(39), S(40), S(41), S(42), S(43),
#undef S
};

// Zero-initialised, so every slot starts inactive at position 0, in state Waiting, on HighRoute.
FallerSlotTable fallerSlots = {};
GameState gameState = {};

void clearSegments(SegmentTable& segments, uint8_t lit)
{
    for (int i = 0; i < segmentCount; ++i) {
        // Indices 38 to 40 (platform, wagon, banner) keep whatever flag they hold, so a bulk
        // darken or light leaves the scenery untouched.
        if (i >= scenerySegmentTall && i <= scenerySegmentBanner) continue;
        segments[i].lit = lit;
    }
}

void clearFallerSlots()
{
    // Only the active flag is cleared; position, state and route stay until spawnFaller writes the
    // whole slot again.
    for (FallerSlot& slot : fallerSlots) slot.active = 0;
}
