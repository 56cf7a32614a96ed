// The playfield model: 44 display segments, nine faller slots and the game
// counters. Everything here is a fixed table that lives for the whole run.
#pragma once

#include <SDL.h>

#include <cstdint>

using GameVariant = uint8_t; // 1 = Game A, anything else = Game B
constexpr GameVariant GameA = 1;
constexpr GameVariant GameB = 0;

struct DisplaySegment {
    uint8_t lit;
    SDL_Rect sourceRect;
    SDL_Rect screenRect;
};

constexpr int segmentCount = 44;
using SegmentTable = DisplaySegment[segmentCount];

// Segment groups, in the order their indices run.
constexpr int firstCatcherSegment = 0;
constexpr int firstPathSegment = 3;
constexpr int firstCrashSegment = 26;
constexpr int firstCrashAnimSegment = 29;
constexpr int firstMissMarker = 35;
constexpr int scenerySegmentTall = 38;
constexpr int scenerySegmentWagon = 39;
constexpr int scenerySegmentBanner = 40;
constexpr int missLabelSegment = 41;
constexpr int gameALabelSegment = 42;
constexpr int gameBLabelSegment = 43;

enum FallerState : int32_t {
    Waiting = 0,
    Travelling = 1,
    Held = 2,
    Crashed = 3,
    CrashEnding = 4,
    Caught = 5,
};

enum FallerRoute : int32_t {
    HighRoute = 0,
    LowRoute = 1,
};

struct FallerSlot {
    uint8_t active;
    int32_t position;
    FallerState state;
    FallerRoute route;
};

constexpr int fallerSlotCount = 9;
using FallerSlotTable = FallerSlot[fallerSlotCount];

struct GameState {
    int32_t score;
    int32_t misses;
    int32_t lane;
    int32_t fallersInPlay;
    int32_t fallerCap;
    int32_t capRaiseScore;
    int32_t speedUpScore;
    int32_t bonusScore;
    int32_t hundredPauseScore; // where the score last reached or passed a hundred; 0 before the first
    int32_t stepInterval;
    uint32_t lastStepTime;
    int32_t phase;
    uint8_t highStartBusy;
    uint8_t lowStartBusy;
    uint8_t missSequence;
    uint8_t bonusPending;
    uint8_t hundredPause;
    GameVariant variant;
};

extern SegmentTable segmentTable;
extern FallerSlotTable fallerSlots;
extern GameState gameState;

// The source rectangles every segment starts with (mono rows of the sheet).
extern const SegmentTable initialSegmentTable;

void clearSegments(SegmentTable& segments, uint8_t lit);
void clearFallerSlots();

// ---- Fixed relations of the path, in one place ----

constexpr int32_t pathPositionCount = 23;
constexpr int32_t lastPathPosition = 22;
constexpr int32_t laneCount = 3;
constexpr int32_t highStartPosition = 0;
constexpr int32_t lowStartPosition = 2;

constexpr int pathSegment(int32_t position) { return firstPathSegment + position; }
constexpr int catcherSegment(int32_t lane) { return firstCatcherSegment + lane; }
constexpr int crashSegment(int32_t lane) { return firstCrashSegment + lane; }
constexpr int crashAnimLeftSegment(int32_t lane) { return firstCrashAnimSegment + 2 * lane; }
constexpr int crashAnimRightSegment(int32_t lane) { return firstCrashAnimSegment + 2 * lane + 1; }
// The n-th miss (1..3) lights marker 34 + n; they fill from right to left.
constexpr int missMarkerSegment(int32_t n) { return firstMissMarker - 1 + n; }

// Stands for "no lane" where a lane is asked for and none applies.
constexpr int32_t noLane = -1;

constexpr int32_t bouncePointOfLane(int32_t lane) { return lane == 0 ? 5 : lane == 1 ? 13 : 19; }
constexpr bool isBouncePoint(int32_t position) { return position == 5 || position == 13 || position == 19; }
// Lane under a bounce point, noLane for any other position.
constexpr int32_t laneOfBouncePoint(int32_t position)
{
    return position == 5 ? 0 : position == 13 ? 1 : position == 19 ? 2 : noLane;
}

constexpr int32_t actingPhase(int32_t position)
{
    if (position <= 4) return 2;
    if (position <= 12) return 1;
    if (position <= 18) return 0;
    return 2;
}

// Where a travelling faller goes next: the high route skips 1 -> 3, the low
// route 2 -> 4; every other move is to the next position.
constexpr int32_t nextPathPosition(int32_t position, FallerRoute route)
{
    if (route == HighRoute && position == 1) return 3;
    if (route == LowRoute && position == 2) return 4;
    return position + 1;
}

constexpr int32_t startPosition(FallerRoute route) { return route == HighRoute ? highStartPosition : lowStartPosition; }
// Position a faller must move on from before the next faller of its route can be taken.
constexpr int32_t startClearPosition(FallerRoute route) { return route == HighRoute ? 1 : 4; }
