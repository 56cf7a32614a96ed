// Shared set-up for the rules tests: a fresh game on the scripted test clock,
// taking steps exactly when they fall due, and reading back what is lit and heard.
#pragma once

#include "audio/sound.h"
#include "platform/platform_script.h"
#include "rules/game.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

// Failure messages show a step's result by its number.
inline void PrintTo(StepResult result, std::ostream* out) { *out << static_cast<int>(result); }

namespace rulesTest {

constexpr uint32_t gameStartMs = 10000;
constexpr int32_t crashStepMs = 208;

// A new game whose next step has the phase `nextPhase`, with no faller taken.
inline void freshGame(GameVariant variant, int32_t nextPhase = 2)
{
    ScriptSettings settings;
    settings.startMs = gameStartMs;
    settings.keepFrames = false;
    scriptReset(settings);
    bonusFlashFrame = nullptr;
    gameState.phase = nextPhase == 0 ? 2 : nextPhase - 1;
    resetGame(variant);
}

// Puts a faller into a slot as if it had got there by itself, its segment lit
// when it is shown.
inline void placeFaller(int slot, int32_t position, FallerState state, FallerRoute route = HighRoute)
{
    fallerSlots[slot] = {1, position, state, route};
    if (state == Travelling || state == Held || state == Caught) segmentTable[pathSegment(position)].lit = 1;
    if (state != Waiting) ++gameState.fallersInPlay;
}

inline int32_t intervalInForce() { return gameState.missSequence != 0 ? crashStepMs : gameState.stepInterval; }

// Moves the clock to the moment the next step falls due and calls the step.
inline StepResult stepWhenDue()
{
    scriptSetTime(gameState.lastStepTime + static_cast<uint32_t>(intervalInForce()));
    return runGameStep();
}

inline std::vector<int> litSegments()
{
    std::vector<int> lit;
    for (int i = 0; i < segmentCount; ++i) {
        if (segmentTable[i].lit == 1) lit.push_back(i);
    }
    return lit;
}

inline std::vector<int> soundsFrom(size_t first)
{
    std::vector<int> ids;
    for (size_t i = first; i < scriptSounds().size(); ++i) ids.push_back(scriptSounds()[i].soundId);
    return ids;
}

} // namespace rulesTest
