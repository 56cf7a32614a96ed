// What every benchmark program here measures against: a memcpy of one
// 320x240 8-bit frame, the least a frame can cost, taken in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

constexpr size_t frameBytes = 320 * 240;

inline void BM_MemcpyFrame(benchmark::State& state)
{
    static unsigned char source[frameBytes];
    static unsigned char target[frameBytes];
    std::memset(source, 0x5a, sizeof source);
    for (auto _ : state) {
        std::memcpy(target, source, frameBytes);
        benchmark::DoNotOptimize(target);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(frameBytes));
}
BENCHMARK(BM_MemcpyFrame);

struct Timing {
    double cpu;
    double real;
};

// Keeps the CPU and real time per iteration of every run, for the ratios at
// the end. CPU time is the steadier one on a machine shared with other work.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, Timing> nanoseconds;

    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
                const double perIteration = 1e9 / static_cast<double>(run.iterations);
                nanoseconds[run.benchmark_name()] = {run.cpu_accumulated_time * perIteration,
                                                     run.real_accumulated_time * perIteration};
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};
