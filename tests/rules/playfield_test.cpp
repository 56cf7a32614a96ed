/*
 * Pins the playfield's fixed layout. It covers where each segment is cut from the sprite sheet and
 * drawn on screen, and how lanes, bounce points, crash figures and miss markers map to segment
 * indices. It also checks which phase acts on each path position and how the two routes skip
 * positions. clearSegments and clearFallerSlots are checked to change only the lit and active
 * flags.
 */
#include "rules/playfield.h"

#include <gtest/gtest.h>

namespace {

void expectRect(const SDL_Rect& r, int x, int y, int w, int h)
{
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.w, w);
    EXPECT_EQ(r.h, h);
}

TEST(Playfield, SegmentTableHoldsTheFiguresWhereTheyBelong)
{
    struct Case {
        int index, sx, sy, w, h, x, y;
    };
    // Each case is a segment index, its source x and y, the width and height shared by both
    // rectangles, then its screen x and y.
    const Case cases[] = {
        {0, 0, 84, 73, 41, 31, 162},      {2, 146, 84, 73, 41, 181, 162},  {3, 0, 0, 26, 28, 22, 50},
        {11, 0, 28, 26, 28, 80, 75},      {25, 156, 56, 26, 28, 250, 131}, {26, 0, 125, 25, 26, 54, 196},
        {34, 21, 151, 21, 14, 226, 202},  {35, 182, 56, 19, 25, 284, 32},  {37, 182, 56, 19, 25, 244, 32},
        {38, 264, 0, 38, 209, 10, 13},    {40, 115, 125, 113, 38, 31, 13}, {41, 228, 138, 36, 12, 244, 16},
        {43, 263, 229, 57, 11, 250, 222},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        expectRect(initialSegmentTable[c.index].sourceRect, c.sx, c.sy, c.w, c.h);
        expectRect(initialSegmentTable[c.index].screenRect, c.x, c.y, c.w, c.h);
    }
    for (int i = 0; i < segmentCount; ++i) {
        EXPECT_EQ(initialSegmentTable[i].sourceRect.w, initialSegmentTable[i].screenRect.w) << i;
        EXPECT_EQ(initialSegmentTable[i].sourceRect.h, initialSegmentTable[i].screenRect.h) << i;
        // Every source rectangle ends at row 240 of the sheet or above.
        EXPECT_LT(initialSegmentTable[i].sourceRect.y + initialSegmentTable[i].sourceRect.h, 241) << i;
    }
    // Path cells run row by row through an 8-column grid of 26x28 cells.
    for (int k = 0; k < pathPositionCount; ++k) {
        // Worked: k = 22 gives column 6, row 2, so (156, 56), segment 25 in the cases above; k = 8
        // gives (0, 28), segment 11.
        expectRect(initialSegmentTable[pathSegment(k)].sourceRect, 26 * (k % 8), 28 * (k / 8), 26, 28);
    }
}

TEST(Playfield, ClearSegmentsLeavesSceneryAndRectanglesAlone)
{
    SegmentTable table;
    for (int i = 0; i < segmentCount; ++i) table[i] = initialSegmentTable[i];
    clearSegments(table, 1);
    // The second argument is the lit value given to every segment outside 38 to 40; those three
    // scenery pieces, such as the 38x209 one, read 0 afterwards.
    for (int i = 0; i < segmentCount; ++i) EXPECT_EQ(table[i].lit, (i >= 38 && i <= 40) ? 0 : 1) << i;
    clearSegments(table, 0);
    for (int i = 0; i < segmentCount; ++i) {
        EXPECT_EQ(table[i].lit, 0) << i;
        EXPECT_EQ(table[i].sourceRect.y, initialSegmentTable[i].sourceRect.y) << i;
    }
}

TEST(Playfield, ClearFallerSlotsFreesAllNine)
{
    for (FallerSlot& slot : fallerSlots) slot = {1, 7, Travelling, HighRoute};
    // Only the active flag is reset, so code reading a slot must check active before trusting
    // position or state.
    clearFallerSlots();
    for (const FallerSlot& slot : fallerSlots) {
        EXPECT_EQ(slot.active, 0);
        EXPECT_EQ(slot.position, 7); // stale fields stay as they were
    }
}

TEST(Playfield, FixedRelations)
{
    // pathSegment(k) is k + 3: the 23 path positions follow the three catcher segments 0 to 2.
    EXPECT_EQ(pathSegment(0), 3);
    EXPECT_EQ(pathSegment(22), 25);
    struct LaneCase {
        int lane, bounce, crash, left, right;
    };
    // Each lane has one bounce point and a crash figure with left and right animation segments;
    // laneOfBouncePoint inverts bouncePointOfLane and gives -1 for any other position.
    for (const LaneCase& c : {LaneCase{0, 5, 26, 29, 30}, LaneCase{1, 13, 27, 31, 32}, LaneCase{2, 19, 28, 33, 34}}) {
        EXPECT_EQ(bouncePointOfLane(c.lane), c.bounce);
        EXPECT_EQ(laneOfBouncePoint(c.bounce), c.lane);
        EXPECT_EQ(crashSegment(c.lane), c.crash);
        EXPECT_EQ(crashAnimLeftSegment(c.lane), c.left);
        EXPECT_EQ(crashAnimRightSegment(c.lane), c.right);
        EXPECT_EQ(catcherSegment(c.lane), c.lane);
    }
    EXPECT_EQ(laneOfBouncePoint(6), -1);
    // Miss marker n is segment 34 + n, and the markers are drawn right to left, 20 pixels apart.
    EXPECT_EQ(missMarkerSegment(1), 35);
    EXPECT_EQ(missMarkerSegment(3), 37);
    EXPECT_EQ(initialSegmentTable[missMarkerSegment(1)].screenRect.x, 284);
    EXPECT_EQ(initialSegmentTable[missMarkerSegment(2)].screenRect.x, 264);
    // Positions 0 to 4 and 19 to 22 act in phase 2, 5 to 12 in phase 1, and 13 to 18 in phase 0.
    const int phases[pathPositionCount] = {2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2};
    for (int p = 0; p < pathPositionCount; ++p) EXPECT_EQ(actingPhase(p), phases[p]) << p;
    // The high route skips 2 and the low route skips 3; in the other cases shown both go on by
    // one.
    EXPECT_EQ(nextPathPosition(1, HighRoute), 3);
    EXPECT_EQ(nextPathPosition(2, LowRoute), 4);
    EXPECT_EQ(nextPathPosition(0, HighRoute), 1);
    EXPECT_EQ(nextPathPosition(4, LowRoute), 5);
    EXPECT_EQ(nextPathPosition(21, HighRoute), 22);
}

} // namespace
