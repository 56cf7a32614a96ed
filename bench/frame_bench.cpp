// What one frame costs next to the physical floor: copying 320x240 bytes.
// Runs on the dummy video driver with the real surfaces, set up as start-up
// does, and prints the ratio of the whole frame to the memcpy at the end.
#include "gfx/background.h"
#include "gfx/images.h"
#include "gfx/offscreen.h"
#include "gfx/render.h"
#include "memcpy_floor.h"
#include "platform/platform_script.h"
#include "rules/playfield.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

bool setUpScreen()
{
    scriptReset();
    return openOffscreenPresentation();
}

void lightEveryDynamicSegment(uint8_t lit)
{
    for (int i = 0; i < segmentCount; ++i) {
        if (i < scenerySegmentTall || i > scenerySegmentBanner) segmentTable[i].lit = lit;
    }
}

void useStyle(DisplayStyle style)
{
    if (displayStyle != style) toggleDisplayStyle(segmentTable);
}

// Argument: 0 mono, 1 colour.
void BM_WholeFrame(benchmark::State& state)
{
    useStyle(static_cast<DisplayStyle>(state.range(0)));
    lightEveryDynamicSegment(1);
    for (auto _ : state) {
        drawPlayfield(segmentTable);
        drawScore(screenSurface, 1234, scoreX, scoreY);
        drawText(screenSurface, "HIGH SCORES", 39, 60);
        drawVolumeBar(64);
        benchmark::DoNotOptimize(screenSurface->pixels);
        benchmark::ClobberMemory();
    }
    lightEveryDynamicSegment(0);
    useStyle(Mono);
}
BENCHMARK(BM_WholeFrame)->Arg(Mono)->Arg(Colour);

// The parts of a frame on their own, mono style: 0 background only, 1 every
// dynamic segment lit, 2 score, text and volume bar over nothing.
void BM_FramePart(benchmark::State& state)
{
    const int64_t part = state.range(0);
    lightEveryDynamicSegment(part == 1 ? 1 : 0);
    for (auto _ : state) {
        if (part <= 1) {
            drawPlayfield(segmentTable);
        } else {
            drawScore(screenSurface, 1234, scoreX, scoreY);
            drawText(screenSurface, "HIGH SCORES", 39, 60);
            drawVolumeBar(64);
        }
        benchmark::DoNotOptimize(screenSurface->pixels);
        benchmark::ClobberMemory();
    }
    lightEveryDynamicSegment(0);
}
BENCHMARK(BM_FramePart)->Arg(0)->Arg(1)->Arg(2);

// The background alone through the library's palette translation, which the
// screen-palette copies keep out of the frame loop; for comparison only.
void BM_TranslatedBackgroundBlit(benchmark::State& state)
{
    SDL_Surface* background = state.range(0) == Mono ? monoBackground : colourBackground;
    for (auto _ : state) {
        SDL_Rect origin = {0, 0, 0, 0};
        SDL_BlitSurface(background, nullptr, screenSurface, &origin);
        benchmark::DoNotOptimize(screenSurface->pixels);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TranslatedBackgroundBlit)->Arg(Mono)->Arg(Colour);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!setUpScreen()) {
        std::fprintf(stderr, "bigtop_bench: cannot set up the screen and surfaces: %s\n", SDL_GetError());
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto floor = reporter.nanoseconds.find("BM_MemcpyFrame");
    if (floor != reporter.nanoseconds.end() && floor->second.cpu > 0 && floor->second.real > 0) {
        const char* const styles[][2] = {{"BM_WholeFrame/0", "mono"}, {"BM_WholeFrame/1", "colour"}};
        for (const auto& [name, style] : styles) {
            const auto frame = reporter.nanoseconds.find(name);
            if (frame == reporter.nanoseconds.end()) continue;
            std::printf("frame/memcpy ratio (%s): %.2f by CPU time, %.2f by real time\n", style,
                        frame->second.cpu / floor->second.cpu, frame->second.real / floor->second.real);
        }
    }

    closeOffscreenPresentation();
    return 0;
}
