// --verify of a 10-minute game: a bot plays Game A for ten minutes on the
// test clock, with frames falling as on the desktop, and the game keeps it
// as it keeps every game. Then the recording is played again as --verify
// does, in this process and through the real binary (the goal: under a
// second on two cores). The kept file's and its link's sizes are printed.
//   bigtop_verify_bench [benchmark options]
#include "../tests/common/scratch_dir.h"
#include "../tests/recording/played_game.h"
#include "../tests/recording/recording_edits.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>

#ifndef BIGTOP_BINARY
#define BIGTOP_BINARY "bigtop"
#endif

namespace {

constexpr uint32_t tenMinutesMs = 10 * 60 * 1000;

struct TenMinuteGame {
    PlayedGame played;
    std::string path;
};

const TenMinuteGame& tenMinuteGame()
{
    static TenMinuteGame game = [] {
        TenMinuteGame made;
        static ScratchDir scratch;
        GamePlan plan;
        plan.variant = GameA;
        plan.endByStartAfterMs = tenMinutesMs;
        made.played = playOneGame(plan);
        made.path = std::string(scratch.path()) + "/" + bestGameFileName(GameA);
        const Recording& r = made.played.recording;
        std::vector<InputEvent> events;
        decodeInput(r.input, r.reads, r.rests, events);
        const InputTally tally = tallyInput(events);
        std::printf("a %s game: %zu bytes as a file, %zu characters of link text (#watch=...), "
                    "%u readings (%d changes), %u frames (%d woken by input), %zu bytes of input\n",
                    recordingSummary(r.score, r.variant, r.playedMs).c_str(), made.played.fileText.size(),
                    recordingText(r).size(), r.reads, tally.changes, r.rests, tally.stayed, r.input.size());
        return made;
    }();
    return game;
}

void verifyInProcess(benchmark::State& state)
{
    const TenMinuteGame& game = tenMinuteGame();
    if (!game.played.kept) {
        state.SkipWithError("the game was not kept");
        return;
    }
    ScriptSettings settings;
    settings.keepFrames = false;
    settings.keepSounds = false;
    scriptReset(settings);
    openOffscreenPresentation();
    for (auto _ : state) {
        const PlaybackVerdict verdict = playRecording(game.played.recording, PlaybackMode::Check);
        if (!verdict.genuine) state.SkipWithError(verdict.reason.c_str());
    }
    closeOffscreenPresentation();
}
BENCHMARK(verifyInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void verifyBinary(benchmark::State& state)
{
    const TenMinuteGame& game = tenMinuteGame();
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            const int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, 1);
            execl(BIGTOP_BINARY, BIGTOP_BINARY, "--verify", game.path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("bigtop --verify did not verify it");
    }
}
BENCHMARK(verifyBinary)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
