// Once the game is up, its frame loops allocate nothing: 10,000 frames of
// attract mode and of a player's game are played on the test platform while
// every heap allocation of the game's thread is counted.
#include "app/buttons.h"
#include "app/modes.h"
#include "app/startup.h"
#include "common/mode_watch.h"
#include "common/scratch_dir.h"
#include "common/test_length.h"
#include "gfx/background.h"
#include "platform/platform_script.h"
#include "replay/replay_runner.h"
#include "rules/playfield.h"

#include <gtest/gtest.h>

#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define BIGTOP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BIGTOP_ASAN 1
#endif
#endif

namespace {

// Only the thread that runs the game counts; SDL's audio thread is not ours.
thread_local bool countOnThisThread = false;
std::atomic<long> allocations{0};
bool capturing = false;
void* firstAllocation[24];
int firstAllocationDepth = 0;

void noteAllocation()
{
    if (!countOnThisThread || capturing) return;
    if (allocations.fetch_add(1) == 0) {
        capturing = true;
        firstAllocationDepth = backtrace(firstAllocation, 24);
        capturing = false;
    }
}

} // namespace

#ifdef BIGTOP_ASAN
// Under AddressSanitizer the allocator is the sanitizer's; it reports every
// allocation, operator new included, to these hooks.
// Declared here: not every compiler installs the sanitizer headers.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));
namespace {
void mallocHook(const volatile void*, size_t) { noteAllocation(); }
void freeHook(const volatile void*) {}
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(mallocHook, freeHook);
} // namespace
#else
// Otherwise the program's own malloc family stands in front of glibc's;
// operator new reaches them too.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);

void* malloc(size_t size)
{
    noteAllocation();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size)
{
    noteAllocation();
    return __libc_realloc(pointer, size);
}
void* aligned_alloc(size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** result, size_t alignment, size_t size)
{
    noteAllocation();
    *result = __libc_memalign(alignment, size);
    return *result != nullptr ? 0 : 12; // ENOMEM
}
}
#endif

namespace {

// 20 s of game time at 2 ms a frame natively; 10 s under an emulator, still
// past every button change below (the last at 11.3 s, counting from 2 s).
const uint32_t countedFrames = testLength(10000u, 5000u);

struct EnoughFrames {};

// What the display style and the volume were when counting began and ended.
struct {
    DisplayStyle styleAtStart, styleAtEnd;
    int32_t volumeAtStart, volumeAtEnd;
} countedWindow = {};

std::string whereTheFirstOneCameFrom()
{
    std::string text;
    char** names = backtrace_symbols(firstAllocation, firstAllocationDepth);
    for (int i = 0; names != nullptr && i < firstAllocationDepth; ++i) text += std::string("\n  ") + names[i];
    std::free(names);
    return text;
}

// Plays the program until `countFrom` says counting starts, then counts the
// allocations of the next `countedFrames` frames. Returns how many there were.
long allocationsOver10000Frames(std::vector<ButtonChange> buttons, bool (*countFrom)())
{
    ScratchDir scratch;
    resetProgramState();
    ScriptSettings settings;
    settings.frameMs = 2; // 20 s of game time: every overlay page, steps and crashes
    settings.keepFrames = false;
    settings.keepSounds = false;
    scriptReset(settings);
    scriptButtons(std::move(buttons));
    void* warm[2];
    backtrace(warm, 2); // loads what backtrace needs before anything is counted

    allocations = 0;
    uint32_t framesCounted = 0;
    bool counting = false;
    scriptOnFrame([&] {
        if (!counting && countFrom()) {
            counting = true;
            countedWindow.styleAtStart = displayStyle;
            countedWindow.volumeAtStart = volumeLevel;
            countOnThisThread = true;
            return;
        }
        if (counting && ++framesCounted == countedFrames) {
            countOnThisThread = false;
            countedWindow.styleAtEnd = displayStyle;
            countedWindow.volumeAtEnd = volumeLevel;
            throw EnoughFrames{};
        }
    });
    try {
        runProgram();
        ADD_FAILURE() << "the program ended on its own";
    } catch (const EnoughFrames&) {
    } catch (const LauncherReached&) {
        ADD_FAILURE() << "the program left before " << countedFrames << " frames were counted";
    }
    countOnThisThread = false;
    scriptOnFrame(nullptr);
    try {
        quitToMenu();
    } catch (const LauncherReached&) {
    }
    activeModeController = nullptr;
    EXPECT_EQ(framesCounted, countedFrames);
    return allocations.load();
}

bool inAttractMode() { return activeModeController != nullptr && activeModeController->state == ModeState::Attract; }
bool inPlayersGame() { return activeModeController != nullptr && activeModeController->state == ModeState::PlayGameA; }

TEST(Allocation, NoneInTenThousandFramesOfAttractMode)
{
    // The overlay shown and hidden, a style switch and the volume bar on the way.
    const long count = allocationsOver10000Frames({{3000, buttonBit(ButtonX)},
                                                   {3100, 0},
                                                   {4000, buttonBit(ButtonX)},
                                                   {4100, 0},
                                                   {5000, buttonBit(ButtonSelect)},
                                                   {5100, 0},
                                                   {6000, buttonBit(ButtonVolUp)},
                                                   {6100, 0}},
                                                  inAttractMode);
    EXPECT_EQ(count, 0) << "first allocation from:" << whereTheFirstOneCameFrom();
    EXPECT_NE(countedWindow.styleAtEnd, countedWindow.styleAtStart) << "the style switch fell outside the count";
}

TEST(Allocation, NoneInTenThousandFramesOfAPlayersGame)
{
    // Game A from 2 s, counted from then on for 20 s: the catcher sweeping
    // the lanes, and inside that window a style switch at 10 s and two
    // volume presses (the second, with the bar up, changes the level).
    std::vector<ButtonChange> buttons = {{2000, buttonBit(ButtonA)}, {2100, 0}};
    for (uint32_t t = 2500; t < 30000; t += 200) {
        if (t >= 10000 && t < 12000) continue;
        const int step = static_cast<int>((t / 200) % 6);
        buttons.push_back({t, buttonBit(step < 3 ? ButtonR : ButtonL)});
        buttons.push_back({t + 100, 0});
    }
    const std::vector<ButtonChange> sideEffects = {{10000, buttonBit(ButtonSelect)}, {10100, 0},
                                                   {11000, buttonBit(ButtonVolUp)},  {11100, 0},
                                                   {11200, buttonBit(ButtonVolUp)},  {11300, 0}};
    buttons.insert(std::find_if(buttons.begin(), buttons.end(), [](const ButtonChange& c) { return c.atMs > 10000; }),
                   sideEffects.begin(), sideEffects.end());
    const long count = allocationsOver10000Frames(buttons, inPlayersGame);
    EXPECT_EQ(count, 0) << "first allocation from:" << whereTheFirstOneCameFrom();
    // The presses fell inside the counted frames.
    EXPECT_NE(countedWindow.styleAtEnd, countedWindow.styleAtStart);
    EXPECT_EQ(countedWindow.volumeAtEnd, countedWindow.volumeAtStart + 16);
}

// The counter itself works: an allocation on the game's thread is seen.
// Both pointers are volatile: a compiler may otherwise drop an unused
// malloc/free or new/delete pair altogether (clang does).
TEST(Allocation, TheCounterSeesAnAllocation)
{
    allocations = 0;
    countOnThisThread = true;
    void* volatile block = std::malloc(16);
    int* volatile object = new int(3);
    countOnThisThread = false;
    std::free(block);
    delete object;
    EXPECT_EQ(allocations.load(), 2);
}

} // namespace
