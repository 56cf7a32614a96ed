// Runs the whole program on the scripted platform and keeps a trace of what
// every presented frame showed.
#pragma once

#include "app/buttons.h"
#include "app/modes.h"
#include "app/startup.h"
#include "common/fresh_start.h"
#include "common/mode_watch.h"
#include "common/scratch_dir.h"
#include "platform/platform_script.h"
#include "rules/playfield.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <vector>

// Failure messages show a state by its number.
inline void PrintTo(ModeState state, std::ostream* out) { *out << static_cast<int>(state); }

struct FrameTrace {
    uint32_t atMs;
    std::optional<ModeState> state; // none outside the mode controller
    int32_t overlayPage;
    int32_t overlayVisible;
    int32_t volumeLevel;
    uint32_t volumeBarStart;
    int32_t score;
    int32_t misses;
    int32_t lane;
    GameVariant variant;
};

class FlowTest : public testing::Test {
  protected:
    // A session that never leaves fails here instead of running for ever.
    static constexpr uint32_t sessionLimitMs = 5 * 60 * 1000;
    struct SessionTooLong {};

    ScratchDir scratch;
    std::vector<FrameTrace> trace;
    uint32_t endedAt = 0;
    // Called after every presented frame, before its trace entry is taken.
    std::function<void()> onFrame;

    // Plays the program with the given button script until it hands over.
    // With `stopWhen`, Start is pressed at the first frame it accepts, let go
    // and pressed again (a Start that ends a game does not also leave), which
    // ends long sessions as soon as they have shown what a test looks for.
    void run(std::vector<ButtonChange> buttons, uint32_t frameMs = 1,
             std::function<bool(const FrameTrace&)> stopWhen = nullptr)
    {
        ScriptSettings settings;
        settings.frameMs = frameMs;
        scriptReset(settings);
        scriptButtons(std::move(buttons));
        scriptOnFrame([this, stopWhen]() mutable {
            if (onFrame) onFrame();
            const ModeController* mode = activeModeController;
            trace.push_back({ticks(), mode ? std::optional(mode->state) : std::nullopt, mode ? mode->overlayPage : -1,
                             mode ? mode->overlayVisible : -1, volumeLevel, volumeBarStart, gameState.score,
                             gameState.misses, gameState.lane, gameState.variant});
            if (stopWhen && stopWhen(trace.back())) {
                const uint32_t now = ticks();
                scriptButtons({{now, buttonBit(ButtonStart)}, {now + 50, 0}, {now + 100, buttonBit(ButtonStart)}});
                stopWhen = nullptr;
            }
            if (ticks() > sessionLimitMs) throw SessionTooLong{};
        });
        try {
            startAsAFreshProcess();
            runProgram();
            ADD_FAILURE() << "no hand-over to the launcher";
        } catch (const LauncherReached& reached) {
            endedAt = reached.atMs;
        } catch (const SessionTooLong&) {
            ADD_FAILURE() << "still running after five minutes on the test clock";
            try {
                quitToMenu(); // releases what start-up made, for the tests after this one
            } catch (const LauncherReached&) {
            }
        }
        activeModeController = nullptr;
    }

    // The frames of the mode controller, without the closing sequence.
    std::vector<FrameTrace> controllerFrames() const
    {
        std::vector<FrameTrace> frames;
        for (const FrameTrace& f : trace) {
            if (f.state) frames.push_back(f);
        }
        return frames;
    }

    const FrameTrace* firstFrameAtOrAfter(uint32_t ms) const
    {
        for (const FrameTrace& f : trace) {
            if (f.atMs >= ms && f.state) return &f;
        }
        return nullptr;
    }
};

inline ButtonChange press(uint32_t atMs, int button) { return {atMs, buttonBit(button)}; }
inline ButtonChange release(uint32_t atMs) { return {atMs, 0}; }
