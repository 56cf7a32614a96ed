// bigtop-replay: makes and maintains the replay files of tests/replays.
//
//   bigtop-replay compose DIR        plays every scripted session below on the test platform, with a
//                                    player bot pressing the buttons, and writes DIR/<name>.replay
//   bigtop-replay bless FILE [MS]    runs FILE and writes its expected states (adding a checkpoint
//                                    every MS ms when it has none, e.g. for a recorded session)
//   bigtop-replay check FILE         runs FILE and says whether it still matches
//
// The bot only decides which buttons to hold; what it pressed is written as
// plain button changes, so the replay test needs no bot at all.
#include "app/modes.h"
#include "app/startup.h"
#include "common/mode_watch.h"
#include "common/scratch_dir.h"
#include "replay/replay_runner.h"
#include "rules/playfield.h"
#include "scores/highscores.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Bot;
struct ScenarioTooLong {};
using Decide = std::function<ButtonSet(Bot&, uint32_t now)>;

struct Scenario {
    const char* name;
    const char* about;
    uint32_t frameMs;
    const char* scores; // a table line, or nullptr for no score.dat
    const char* rules;  // the rules of the game the session must exercise
    uint32_t checkpointEveryMs;
    Decide decide;
};

struct Bot {
    uint32_t frameMs = 1;
    std::vector<ButtonChange> changes;
    ButtonSet current = 0;
    int stage = 0;
    uint32_t stageStart = 0;
    int presses = 0;
    uint32_t busyUntil = 0; // a tap's press and release are already scheduled up to here

    void next(uint32_t now)
    {
        ++stage;
        stageStart = now;
        presses = 0;
    }
    // From `at` on exactly `held` is held.
    void schedule(uint32_t at, ButtonSet held)
    {
        changes.push_back({at, held});
        current = held;
        scriptButtons(changes);
    }
};

// The mode controller's state; none outside it.
std::optional<ModeState> modeState()
{
    if (activeModeController == nullptr) return std::nullopt;
    return activeModeController->state;
}
bool inPlayerGame() { return modeState() == ModeState::PlayGameA || modeState() == ModeState::PlayGameB; }

// The lane whose bounce point the nearest travelling faller comes to next;
// -1 when nothing is on its way.
int32_t urgentLane()
{
    int32_t best = -1;
    int32_t bestDistance = 1000;
    for (const FallerSlot& slot : fallerSlots) {
        if (slot.active == 0 || slot.state != Travelling || slot.position > 19) continue;
        const int32_t lane = slot.position <= 5 ? 0 : slot.position <= 13 ? 1 : 2;
        const int32_t distance = bouncePointOfLane(lane) - slot.position;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = lane;
        }
    }
    return best;
}

// A player who never misses: one press per two frames towards the urgent lane.
ButtonSet playWell(const Bot& bot)
{
    if (bot.current != 0) return 0;
    const int32_t target = urgentLane();
    if (target < 0 || target == gameState.lane) return 0;
    return target < gameState.lane ? buttonBit(ButtonL) : buttonBit(ButtonR);
}

// Presses `button` from the next frame on for `holdMs` and moves to the
// next stage `gapMs` after the release. Both changes are written at once:
// a blocking loop of the game (the wait for release after an entry) may
// show no frame until the button is let go.
ButtonSet tap(Bot& bot, uint32_t now, int button, uint32_t holdMs = 100, uint32_t gapMs = 100)
{
    bot.schedule(now + bot.frameMs, buttonBit(button));
    bot.schedule(now + bot.frameMs + holdMs, 0);
    bot.busyUntil = now + bot.frameMs + holdMs + gapMs;
    bot.next(now);
    return 0;
}

// Attract mode for a while, then a player's game of `variant`.
ButtonSet startGame(Bot& bot, uint32_t now, uint32_t waitMs, int button)
{
    if (modeState() != ModeState::Attract || now - bot.stageStart < waitMs) return 0;
    return tap(bot, now, button);
}

// Plays badly until `misses` misses are shown, then well until `score`.
ButtonSet playUntil(Bot& bot, uint32_t now, int32_t misses, int32_t score)
{
    if (!inPlayerGame()) return 0;
    if (gameState.score >= score) {
        bot.next(now);
        return 0;
    }
    // A crash being played out counts already: it ends in a miss.
    if (gameState.misses + (gameState.missSequence != 0 ? 1 : 0) < misses) return 0;
    return playWell(bot);
}

// Holds nothing until the program is back in attract mode.
ButtonSet waitForAttract(Bot& bot, uint32_t now)
{
    if (modeState() == ModeState::Attract) bot.next(now);
    return 0;
}

ButtonSet leaveAfter(Bot& bot, uint32_t now, uint32_t waitMs)
{
    if (now - bot.stageStart < waitMs) return 0;
    return buttonBit(ButtonStart);
}

const std::vector<Scenario>& scenarios()
{
    // Default table: none of these scores enters it unless the file says otherwise.
    static const std::vector<Scenario> list = {
        {"game-a",
         "Game A: attract mode with the volume bar and a style switch, a game played to 35 with misses, "
         "the game-over alarms, the ten-second hold and back to attract mode; Start leaves.",
         5, nullptr, "figures,game-over,hold,table,closing", 2000,
         [](Bot& bot, uint32_t now) -> ButtonSet {
             switch (bot.stage) {
             case 0: return now >= 2500 ? tap(bot, now, ButtonVolUp) : 0;
             case 1: return tap(bot, now, ButtonVolUp);
             case 2: return tap(bot, now, ButtonSelect);
             case 3: return startGame(bot, now, 6000, ButtonA);
             case 4: return playUntil(bot, now, 1, 35);
             case 5: return inPlayerGame() ? 0 : (bot.next(now), 0);
             case 6: return waitForAttract(bot, now);
             default: return leaveAfter(bot, now, 6000);
             }
         }},
        {"game-b",
         "Game B: both routes, a game played to 25 after two misses, then left alone until the third miss; "
         "the demo game after the hold plays Game B; Start leaves.",
         5, nullptr, "figures,game-over,hold,table,closing", 2000,
         [](Bot& bot, uint32_t now) -> ButtonSet {
             switch (bot.stage) {
             case 0: return startGame(bot, now, 3000, ButtonB);
             case 1: return playUntil(bot, now, 2, 25);
             case 2: return inPlayerGame() ? 0 : (bot.next(now), 0);
             case 3: return waitForAttract(bot, now);
             default: return leaveAfter(bot, now, 8000);
             }
         }},
        {"bonus",
         "The clear-misses bonus: Game A with a miss early on, played well to 205; at 200 the miss flashes "
         "away (the hundred pause holds at 100 and 200) and a new crash follows the flash; Start ends the game, "
         "the score enters the table as AAA with B at once.",
         10, nullptr, "figures,bonus,hundred-pause,table,closing", 5000,
         [](Bot& bot, uint32_t now) -> ButtonSet {
             switch (bot.stage) {
             case 0: return startGame(bot, now, 1000, ButtonA);
             case 1: return playUntil(bot, now, 1, 205);
             case 2: return tap(bot, now, ButtonStart, 50, 500);
             case 3: return tap(bot, now, ButtonB, 100, 100);
             case 4: return waitForAttract(bot, now);
             default: return leaveAfter(bot, now, 3000);
             }
         }},
        {"hundred-pause",
         "The hundred pause: Game A played without a miss to 103 against a table of 9000s; a display style "
         "switch and volume presses in the game; Start ends it, the score does not enter the table, and Start "
         "pressed again in the hold leaves.",
         10, "AAA/9000,BBB/9000,CCC/9000,DDD/9000,EEE/9000,FFF/9000,GGG/9000,HHH/9000,III/9000,JJJ/9000",
         "figures,hundred-pause,table,closing", 2000,
         [](Bot& bot, uint32_t now) -> ButtonSet {
             switch (bot.stage) {
             case 0: return startGame(bot, now, 1000, ButtonA);
             case 1:
                 if (gameState.score == 50 && bot.current == 0 && bot.presses == 0) {
                     ++bot.presses;
                     return buttonBit(ButtonSelect);
                 }
                 if (gameState.score == 60 && bot.current == 0 && bot.presses < 3) {
                     ++bot.presses;
                     return buttonBit(ButtonVolUp);
                 }
                 return playUntil(bot, now, 0, 103);
             case 2: return tap(bot, now, ButtonStart, 50, 500);
             default: return leaveAfter(bot, now, 500);
             }
         }},
        {"high-score-entry",
         "A high-score entry: Game B played to 25 and left to miss three times; the final 27 enters the Game B "
         "half below 30; the initials become D9B with up, down, left and right; B saves; Start leaves.",
         5, "KUV/500,DZO/400,WEP/300,MYT/200,%20QN/100,AAB/50,CCD/40,EEF/30,GGH/20,IIJ/10", "figures,table,closing",
         2000,
         [](Bot& bot, uint32_t now) -> ButtonSet {
             // Up three times, right, down, left, left, right twice, up: D 9 B.
             static const int letters[] = {ButtonUp,   ButtonUp,   ButtonUp,    ButtonRight, ButtonDown,
                                           ButtonLeft, ButtonLeft, ButtonRight, ButtonRight, ButtonUp};
             switch (bot.stage) {
             case 0: return startGame(bot, now, 2000, ButtonB);
             case 1: return playUntil(bot, now, 0, 25);
             case 2:
                 // Left alone until the entry screen opens: the game has ended with three misses.
                 if (inPlayerGame() && gameState.misses == 3 && std::strcmp(highScores[8].name, "AAA") == 0) {
                     bot.next(now);
                 }
                 return 0;
             case 3: {
                 const uint32_t since = now - bot.stageStart;
                 const uint32_t press = since / 300;
                 if (press >= sizeof letters / sizeof letters[0]) {
                     bot.next(now);
                     return 0;
                 }
                 return since % 300 < 120 ? buttonBit(letters[press]) : 0;
             }
             case 4: return tap(bot, now, ButtonB, 150, 100);
             case 5: return waitForAttract(bot, now);
             default: return leaveAfter(bot, now, 3000);
             }
         }},
        {"start-in-game",
         "Start during a player's game: Game A played to 8, Start ends it at once without the game-over "
         "alarms; 8 does not enter the table; the hold ignores that Start while it is held (600 ms), and "
         "Start pressed again leaves.",
         5, nullptr, "figures,table,closing", 1000,
         [](Bot& bot, uint32_t now) -> ButtonSet {
             switch (bot.stage) {
             case 0: return startGame(bot, now, 1500, ButtonA);
             case 1: return playUntil(bot, now, 0, 8);
             case 2: return tap(bot, now, ButtonStart, 600, 400);
             default: return leaveAfter(bot, now, 0);
             }
         }},
    };
    return list;
}

// Plays a scenario with its bot and returns the button changes and the end tick.
// Also notes the moments worth a checkpoint of their own: every change of
// mode, misses, crash, bonus or hundred pause.
uint32_t playScenario(const Scenario& scenario, const ReplayFile& setup, std::vector<ButtonChange>& changes,
                      std::vector<uint32_t>& moments)
{
    ScratchDir scratch;
    if (setup.hasScoreFile) {
        FILE* file = std::fopen("score.dat", "wb");
        std::fwrite(setup.scoreFile.data(), 1, setup.scoreFile.size(), file);
        std::fclose(file);
    }
    resetProgramState();
    ScriptSettings settings = setup.settings;
    settings.keepFrames = false;
    settings.keepSounds = false;
    scriptReset(settings);
    Bot bot;
    bot.frameMs = settings.frameMs;
    const bool trace = std::getenv("BIGTOP_REPLAY_TRACE") != nullptr;
    uint32_t nextTrace = 0;
    int32_t lastSignature = -1;
    scriptOnFrame([&] {
        const uint32_t now = ticks();
        const GameState& g = gameState;
        const int32_t signature = (modeState() ? static_cast<int32_t>(*modeState()) : -1) * 10000 + g.misses * 1000 +
                                  g.missSequence * 100 + g.bonusPending * 10 + g.hundredPause;
        if (signature != lastSignature) moments.push_back(now);
        lastSignature = signature;
        if (trace && now >= nextTrace) {
            std::fprintf(stderr, "stage %d %s\n", bot.stage, describeState().c_str());
            nextTrace = now + 5000;
        }
        if (now > 3600 * 1000) throw ScenarioTooLong{};
        if (now + settings.frameMs < bot.busyUntil) return;
        const ButtonSet want = scenario.decide(bot, now);
        // From the next frame on, exactly as a recorded session reads.
        if (want != bot.current) bot.schedule(now + settings.frameMs, want);
    });
    uint32_t endedAt = 0;
    try {
        runProgram();
    } catch (const LauncherReached& reached) {
        endedAt = reached.atMs;
    } catch (const ScenarioTooLong&) {
        std::fprintf(stderr, "%s: still running after an hour, at stage %d\n", scenario.name, bot.stage);
    }
    scriptOnFrame(nullptr);
    activeModeController = nullptr;
    changes = bot.changes;
    return endedAt;
}

bool writeLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::ofstream out(path, std::ios::trunc);
    for (const std::string& line : lines) out << line << '\n';
    return static_cast<bool>(out);
}

int compose(const std::string& where)
{
    // The runs change the working directory; the files stay where they were asked for.
    char* resolved = realpath(where.c_str(), nullptr);
    if (resolved == nullptr) {
        std::fprintf(stderr, "no folder %s\n", where.c_str());
        return 1;
    }
    const std::string folder = resolved;
    std::free(resolved);
    for (const Scenario& scenario : scenarios()) {
        const std::string path = folder + "/" + scenario.name + ".replay";
        std::vector<std::string> header = {
            "# " + std::string(scenario.about),
            "# Made by bigtop-replay compose; rewrite the expected states with BIGTOP_REPLAY_BLESS=1.",
            "clock start=0 frame=" + std::to_string(scenario.frameMs) + " idle=1",
            std::string("scores ") + (scenario.scores != nullptr ? scenario.scores : "none"),
            std::string("rules ") + scenario.rules,
        };
        std::string error;
        ReplayFile setup;
        if (!writeLines(path, header) || !loadReplay(path, setup, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::vector<ButtonChange> changes;
        std::vector<uint32_t> moments;
        const uint32_t endedAt = playScenario(scenario, setup, changes, moments);
        if (endedAt == 0) {
            std::fprintf(stderr, "%s: the program did not end\n", scenario.name);
            return 1;
        }
        for (const ButtonChange& change : changes) {
            header.push_back("held " + std::to_string(change.atMs) + " " + buttonNames(change.held));
        }
        ReplayFile replay;
        if (!writeLines(path, header) || !loadReplay(path, replay, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        addCheckpoints(replay, scenario.checkpointEveryMs, endedAt, moments);
        runReplay(replay);
        if (!blessReplay(replay, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::printf("%s: %zu button changes, ended at %u ms, %zu checkpoints\n", path.c_str(), changes.size(), endedAt,
                    replay.checkpoints.size());
    }
    return 0;
}

int check(const std::string& where, bool bless, uint32_t everyMs)
{
    char* resolved = realpath(where.c_str(), nullptr);
    const std::string path = resolved != nullptr ? resolved : where;
    std::free(resolved);
    ReplayFile replay;
    std::string error;
    if (!loadReplay(path, replay, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (replay.checkpoints.empty() && everyMs > 0) {
        // A first run only to learn how long the session lasts.
        const uint32_t endedAt = runReplay(replay);
        addCheckpoints(replay, everyMs, endedAt);
    }
    runReplay(replay);
    if (bless) {
        if (!blessReplay(replay, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::printf("%s: wrote %zu expected states\n", path.c_str(), replay.checkpoints.size());
        return 0;
    }
    int mismatches = 0;
    for (const ReplayCheckpoint& point : replay.checkpoints) {
        if (point.expected == point.actual) continue;
        if (++mismatches == 1) {
            std::printf("%s:%zu: differs\n  expected: %s\n  saw:      %s\n", path.c_str(), point.line + 1,
                        point.expected.c_str(), point.actual.c_str());
        }
    }
    std::printf("%s: %d of %zu checkpoints differ\n", path.c_str(), mismatches, replay.checkpoints.size());
    return mismatches == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "compose" && argc == 3) return compose(argv[2]);
    if (command == "bless" && (argc == 3 || argc == 4)) {
        return check(argv[2], true, argc == 4 ? static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 0);
    }
    if (command == "check" && argc == 3) return check(argv[2], false, 0);
    std::fprintf(stderr, "usage: bigtop-replay compose DIR | bless FILE [EVERY_MS] | check FILE\n");
    return 2;
}
