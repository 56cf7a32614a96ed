// One player's game played through the whole program on the test platform,
// by a bot that moves the catcher as a careful player would, then the
// recording the game kept of it. Shared by the recording tests and the
// --verify benchmark.
#pragma once

#include "app/modes.h"
#include "app/startup.h"
#include "common/fresh_start.h"
#include "common/mode_watch.h"
#include "gfx/offscreen.h"
#include "platform/platform_script.h"
#include "recording/keeper.h"
#include "recording/playback.h"
#include "recording/recording.h"
#include "rules/playfield.h"
#include "scores/highscores.h"
#include "scores/scorefile.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct GamePlan {
    GameVariant variant = GameA;
    bool catchFallers = true;       // false: the bot stands still and the game is lost
    uint32_t startAtMs = 5000;      // when A or B is pressed (after the start-up jingle)
    uint32_t endByStartAfterMs = 0; // >0: Start ends the game after this long
    uint32_t frameMs = 5;
    bool restUntilDue = true;        // frames fall as on the desktop
    bool holdClock = true;           // and the game's clock is held as there
    uint32_t tapMs = 40;             // how long the bot holds a button
    int32_t endAtScore = 0;          // >0: Start ends the game once the score reaches this
    int32_t missesBeforePlaying = 0; // the bot stands still until this many misses
    bool colour = false;             // Select in attract mode first: the game is played in colour
};

struct PlayedGame {
    bool kept = false;
    Recording recording;              // as read back from the kept file
    std::string fileText;             // the kept file
    std::vector<uint32_t> gameFrames; // checksums of the frames shown in the game
    int32_t score = 0;
};

namespace played_game {

struct GameOver {};

// The lane of the most urgent catch: of the travelling fallers, the one whose
// turn on its next bounce point (the last moment to catch it) comes first.
inline int32_t laneWanted()
{
    int32_t wanted = noLane;
    int32_t soonest = 1000;
    for (const FallerSlot& slot : fallerSlots) {
        if (slot.active == 0 || slot.state != Travelling) continue;
        int32_t position = slot.position;
        int32_t phase = gameState.phase;
        int32_t steps = 0;
        while (steps < soonest) {
            phase = (phase + 1) % 3;
            ++steps;
            if (phase != actingPhase(position)) continue;
            if (isBouncePoint(position) || position >= lastPathPosition) break;
            position = nextPathPosition(position, slot.route);
        }
        if (steps < soonest && isBouncePoint(position)) {
            soonest = steps;
            wanted = laneOfBouncePoint(position);
        }
    }
    return wanted;
}

// A table nobody beats, so a game goes straight to the hold after it.
inline void writeUnbeatableTable()
{
    std::string bytes;
    for (int i = 0; i < highScoreCount; ++i) bytes += std::string("TOP\0\xff\xff\xff\x7f", 8);
    std::ofstream(scoreFileName, std::ios::binary) << bytes;
}

inline bool inPlayersGame(const ModeController* mode)
{
    return mode != nullptr && (mode->state == ModeState::PlayGameA || mode->state == ModeState::PlayGameB);
}

} // namespace played_game

inline void writeUnbeatableTableForTest() { played_game::writeUnbeatableTable(); }

inline void writeFileForTest(const char* name, const std::string& bytes)
{
    std::ofstream(name, std::ios::binary) << bytes;
}

// Plays one game in the working directory (a scratch one) and reads back
// what was kept.
inline PlayedGame playOneGame(const GamePlan& plan)
{
    using namespace played_game;
    PlayedGame played;
    writeUnbeatableTable();
    ScriptSettings settings;
    settings.frameMs = plan.frameMs;
    settings.restUntilDue = plan.restUntilDue;
    settings.holdClock = plan.holdClock;
    settings.keepSounds = false;
    scriptReset(settings);
    const int startButton = plan.variant == GameA ? ButtonA : ButtonB;
    std::vector<ButtonChange> script;
    if (plan.colour) script = {{plan.startAtMs - 1000, buttonBit(ButtonSelect)}, {plan.startAtMs - 900, 0}};
    script.push_back({plan.startAtMs, buttonBit(startButton)});
    script.push_back({plan.startAtMs + 100, 0});
    scriptButtons(script);
    uint32_t gameStart = 0;
    bool started = false;
    uint32_t busyUntil = 0;
    scriptOnFrame([&] {
        const ModeController* mode = activeModeController;
        const uint32_t now = ticks();
        // Buttons are scripted on the test clock, which a held game clock trails.
        const uint32_t testNow = scriptFrames().back().atMs;
        if (!inPlayersGame(mode)) {
            if (started) throw GameOver{};
            return;
        }
        if (!started) {
            started = true;
            gameStart = now;
        }
        played.gameFrames.push_back(scriptFrames().back().checksum);
        played.score = gameState.score;
        const bool timeUp = plan.endByStartAfterMs != 0 && now - gameStart >= plan.endByStartAfterMs;
        const bool scoreReached = plan.endAtScore != 0 && gameState.score >= plan.endAtScore;
        if (busyUntil != UINT32_MAX && (timeUp || scoreReached)) {
            scriptButtons({{testNow + 1, buttonBit(ButtonStart)}, {testNow + 200, 0}});
            busyUntil = UINT32_MAX;
            return;
        }
        if (!plan.catchFallers || gameState.misses < plan.missesBeforePlaying) return;
        if (static_cast<int32_t>(testNow - busyUntil) < 0) return;
        const int32_t wanted = laneWanted();
        if (wanted == noLane || wanted == gameState.lane) return;
        const int button = wanted < gameState.lane ? ButtonL : ButtonR;
        scriptButtons({{testNow + 1, buttonBit(button)}, {testNow + 1 + plan.tapMs, 0}});
        busyUntil = testNow + 2 + plan.tapMs;
    });
    try {
        startAsAFreshProcess();
        runProgram();
    } catch (const GameOver&) {
    } catch (const LauncherReached&) {
    }
    activeModeController = nullptr;
    scriptOnFrame(nullptr);
    try {
        quitToMenu();
    } catch (const LauncherReached&) {
    }
    std::ifstream in(bestGameFileName(plan.variant), std::ios::binary);
    played.fileText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::string error;
    played.kept = !played.fileText.empty() && parseRecording(played.fileText, played.recording, error);
    return played;
}

// Plays a recording again on the test platform, as --verify does: in a
// fresh process, whatever the game before it left behind.
inline PlaybackVerdict checkRecording(const Recording& recording, std::vector<uint32_t>* frames = nullptr)
{
    startAsAFreshProcess();
    ScriptSettings settings;
    settings.keepSounds = false;
    scriptReset(settings);
    openOffscreenPresentation();
    const size_t before = scriptFrames().size();
    const PlaybackVerdict verdict = playRecording(recording, PlaybackMode::Check);
    if (frames != nullptr) {
        frames->clear();
        for (size_t i = before; i < scriptFrames().size(); ++i) frames->push_back(scriptFrames()[i].checksum);
    }
    closeOffscreenPresentation();
    return verdict;
}
