// What one game step costs with a busy board: nine fallers on the path, the
// cap at nine, some on bounce points (caught or about to crash), next to the
// same memcpy floor as the frame benchmark. Prints the ratio at the end.
#include "memcpy_floor.h"
#include "platform/platform_script.h"
#include "rules/game.h"
#include "rules/playfield.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct Board {
    SegmentTable segments;
    FallerSlotTable slots;
    GameState state;
};
Board boards[3]; // one per phase, so every acting phase is measured

void placeFaller(int slot, int32_t position, FallerState state)
{
    fallerSlots[slot] = {1, position, state, HighRoute};
    segmentTable[pathSegment(position)].lit = 1;
}

// Game A at score 150: interval 196 ms, cap 9, nine fallers spread over the
// path, one caught on each of the first two bounce points and one travelling
// onto the third, where it will crash.
void prepareBoards()
{
    ScriptSettings settings;
    settings.keepFrames = false;
    settings.keepSounds = false;
    scriptReset(settings);
    resetGame(GameA);
    GameState& g = gameState;
    g.score = 150;
    g.fallerCap = 9;
    g.stepInterval = 196;
    g.capRaiseScore = 180;
    g.speedUpScore = 240;
    g.highStartBusy = 1;
    const int32_t positions[fallerSlotCount] = {0, 3, 5, 8, 11, 13, 16, 19, 21};
    const FallerState states[fallerSlotCount] = {Travelling, Travelling, Caught,     Travelling, Travelling,
                                                 Caught,     Travelling, Travelling, Travelling};
    for (int i = 0; i < fallerSlotCount; ++i) placeFaller(i, positions[i], states[i]);
    g.fallersInPlay = fallerSlotCount;
    for (int phase = 0; phase < 3; ++phase) {
        g.phase = (phase + 2) % 3; // the step moves it on to `phase`
        std::memcpy(boards[phase].segments, segmentTable, sizeof segmentTable);
        std::memcpy(boards[phase].slots, fallerSlots, sizeof fallerSlots);
        boards[phase].state = gameState;
    }
}

void restoreBoard(const Board& board)
{
    std::memcpy(segmentTable, board.segments, sizeof segmentTable);
    std::memcpy(fallerSlots, board.slots, sizeof fallerSlots);
    gameState = board.state;
}

// Each iteration puts a board back (three small copies) and takes one due step.
void BM_GameStep(benchmark::State& state)
{
    int phase = 0;
    for (auto _ : state) {
        restoreBoard(boards[phase]);
        gameState.lastStepTime = ticks() - 196;
        benchmark::DoNotOptimize(runGameStep());
        benchmark::ClobberMemory();
        phase = phase == 2 ? 0 : phase + 1;
    }
}
BENCHMARK(BM_GameStep);

// The restoring alone, to read the step's own share.
void BM_RestoreBoardOnly(benchmark::State& state)
{
    int phase = 0;
    for (auto _ : state) {
        restoreBoard(boards[phase]);
        benchmark::ClobberMemory();
        phase = phase == 2 ? 0 : phase + 1;
    }
}
BENCHMARK(BM_RestoreBoardOnly);

// A frame's call when no step is due: what most frames pay.
void BM_GameStepNotDue(benchmark::State& state)
{
    restoreBoard(boards[0]);
    gameState.lastStepTime = ticks();
    for (auto _ : state) {
        benchmark::DoNotOptimize(runGameStep());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GameStepNotDue);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    prepareBoards();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double floor = reporter.nanoseconds["BM_MemcpyFrame"].real;
    const double step = reporter.nanoseconds["BM_GameStep"].real - reporter.nanoseconds["BM_RestoreBoardOnly"].real;
    if (floor > 0 && step > 0) {
        std::printf("game step: %.0f ns; step/memcpy ratio: %.3f\n", step, step / floor);
    }
    stopMedia();
    return 0;
}
