// The desktop flavour's keyboard, on SDL's dummy video driver: key events
// pushed into the queue stand for the window system's.
#include "common/scratch_dir.h"
#include "platform/platform.h"
#include "platform/platform_common.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

class DesktopInput : public testing::Test {
  protected:
    void SetUp() override
    {
        // No player's controls file: the defaults.
        setenv("XDG_CONFIG_HOME", "/nonexistent/bigtop-test", 1);
        startMedia();
        ASSERT_NE(openScreen(), nullptr) << SDL_GetError();
        readButtons(); // start from an empty memory of taps
    }
    void TearDown() override { stopMedia(); }
};

// A key that goes down and up again before the game looks: a tap.
void tap(SDLKey key)
{
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
    event.type = SDL_KEYUP;
    event.key.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    SDL_PushEvent(&event);
}

TEST_F(DesktopInput, ATapBetweenTwoFramesCountsOnce)
{
    tap(SDLK_a);
    presentFrame();
    EXPECT_EQ(readButtons(), buttonBit(ButtonA));
    EXPECT_EQ(readButtons(), 0u);
}

// Taps during the game-over alarms, the bonus flash or a start-up wait
// must not act once the pause is over.
TEST_F(DesktopInput, TapsDuringAPauseAreDropped)
{
    struct Case {
        const char* pause;
        void (*run)();
    };
    const Case cases[] = {
        {"a delay", [] { delay(0); }},
        {"a busy-wait turn", [] { idle(); }},
        {"a frame and then a delay (bonus flash)",
         [] {
             presentFrame();
             delay(0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pause);
        tap(SDLK_a);
        tap(SDLK_ESCAPE);
        c.run();
        EXPECT_EQ(readButtons(), 0u);
    }
}

TEST_F(DesktopInput, KeysMapOntoTheHandheldButtons)
{
    const struct {
        SDLKey key;
        int button;
    } cases[] = {
        {SDLK_LEFT, ButtonLeft},
        {SDLK_RIGHT, ButtonRight},
        {SDLK_UP, ButtonUp},
        {SDLK_DOWN, ButtonDown},
        {SDLK_a, ButtonA},
        {SDLK_b, ButtonB},
        {SDLK_x, ButtonX},
        {SDLK_l, ButtonL},
        {SDLK_r, ButtonR},
        {SDLK_ESCAPE, ButtonStart},
        {SDLK_s, ButtonSelect},
        {SDLK_TAB, ButtonSelect},
        {SDLK_PLUS, ButtonVolUp},
        {SDLK_EQUALS, ButtonVolUp},
        {SDLK_KP_PLUS, ButtonVolUp},
        {SDLK_MINUS, ButtonVolDown},
        {SDLK_KP_MINUS, ButtonVolDown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        tap(c.key);
        EXPECT_EQ(readButtons(), buttonBit(c.button));
    }
}

// The controls file in XDG_CONFIG_HOME is read at start: its A is obeyed,
// the old key presses nothing, and the rest keep their defaults.
TEST(DesktopControls, TheFilesKeysAreTheOnesThatPress)
{
    ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    setenv("XDG_CONFIG_HOME", scratch.path().c_str(), 1);
    ASSERT_EQ(system("mkdir -p bigtop && printf 'A = z, [1]\\nStart = q\\n' > bigtop/controls.conf"), 0);
    startMedia();
    ASSERT_NE(openScreen(), nullptr) << SDL_GetError();
    readButtons();
    const struct {
        SDLKey key;
        ButtonSet buttons;
    } cases[] = {
        {SDLK_z, buttonBit(ButtonA)},
        {SDLK_KP1, buttonBit(ButtonA)},
        {SDLK_a, 0},
        {SDLK_q, buttonBit(ButtonStart)},
        {SDLK_ESCAPE, 0},
        {SDLK_b, buttonBit(ButtonB)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        tap(c.key);
        EXPECT_EQ(readButtons(), c.buttons);
    }
    stopMedia();
    useControls(defaultControls());
    setenv("XDG_CONFIG_HOME", "/nonexistent/bigtop-test", 1);
}

void pushActive(Uint8 gain, Uint8 state)
{
    SDL_Event event = {};
    event.type = SDL_ACTIVEEVENT;
    event.active.type = SDL_ACTIVEEVENT;
    event.active.gain = gain;
    event.active.state = state;
    SDL_PushEvent(&event);
}

bool quitAsked = false;

// The window's coming and going, as the record of the session tells it:
// the game's time when it went away and when it came back.
class DesktopAway : public testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        record = scratch.path() + "/session.replay";
        setenv("BIGTOP_RECORD", record.c_str(), 1);
        setenv("XDG_CONFIG_HOME", "/nonexistent/bigtop-test", 1);
        startMedia();
        ASSERT_NE(openScreen(), nullptr) << SDL_GetError();
        quitAsked = false;
        setQuitHandler([] { quitAsked = true; });
    }
    void TearDown() override
    {
        setQuitHandler(nullptr);
        stopMedia();
        unsetenv("BIGTOP_RECORD");
    }
    // The record's notes of the window's coming and going.
    std::vector<std::string> notes()
    {
        std::ifstream in(record);
        std::vector<std::string> found;
        const std::regex note("# window (away|back) at ([0-9]+) ms");
        std::string line;
        std::smatch m;
        while (std::getline(in, line)) {
            if (std::regex_match(line, m, note)) found.push_back(m[1].str() + " " + m[2].str());
        }
        return found;
    }
    ScratchDir scratch;
    std::string record;
};

// Classic SDL says both at once when the window is unmapped, sdl12-compat
// one at a time; either way the game's time stands still while away.
TEST_F(DesktopAway, TheWindowAwayStopsTheClockUntilItIsBack)
{
    const Uint8 goings[] = {SDL_APPACTIVE | SDL_APPINPUTFOCUS, SDL_APPACTIVE};
    for (const Uint8 going : goings) {
        SCOPED_TRACE(static_cast<int>(going));
        pushActive(0, going);
        pushActive(1, SDL_APPACTIVE);
        readButtons();
    }
    const std::vector<std::string> got = notes();
    ASSERT_EQ(got.size(), 4u);
    for (size_t i = 0; i < got.size(); i += 2) {
        EXPECT_EQ(got[i].substr(0, 5), "away ");
        EXPECT_EQ(got[i + 1], "back " + got[i].substr(5)) << "the clock moved while away";
    }
    EXPECT_FALSE(quitAsked);
}

// Focus lost to another window (and the pointer leaving) is no going away.
TEST_F(DesktopAway, FocusLostLeavesTheGameRunning)
{
    pushActive(0, SDL_APPINPUTFOCUS);
    pushActive(0, SDL_APPMOUSEFOCUS);
    pushActive(0, SDL_APPINPUTFOCUS | SDL_APPMOUSEFOCUS);
    // Had the game gone away, this would bring it back (and the record tell).
    pushActive(1, SDL_APPACTIVE);
    readButtons();
    EXPECT_TRUE(notes().empty());
}

// Closing the window (or SIGTERM) while it is away ends the wait and
// reaches the quit handler, which saves an earned score.
TEST_F(DesktopAway, ACloseWhileAwayReachesTheQuitHandler)
{
    pushActive(0, SDL_APPACTIVE);
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    readButtons();
    EXPECT_TRUE(quitAsked);
    ASSERT_EQ(notes().size(), 2u);
}

// Silent sound on SDL's dummy driver, playing, as the game opens its own.
void openPlayingSilence()
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    SDL_AudioSpec want = {};
    want.freq = 22050;
    want.format = AUDIO_S16LSB;
    want.channels = 1;
    want.samples = 512;
    want.callback = [](void*, Uint8* stream, int len) { std::fill(stream, stream + len, 0); };
    ASSERT_EQ(SDL_OpenAudio(&want, nullptr), 0) << SDL_GetError();
    SDL_PauseAudio(0);
}

// While the game waits for its window, its sound stands still: seen from
// another thread once the record says the window is away (the hold comes
// first), which then brings the window back.
TEST_F(DesktopAway, TheSoundStandsStillWhileAway)
{
    ASSERT_NO_FATAL_FAILURE(openPlayingSilence());
    std::atomic<int> whileAway{-1};
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        while (notes().empty() && !done) std::this_thread::yield();
        if (done) return; // the game never waited
        whileAway = SDL_GetAudioStatus();
        pushActive(1, SDL_APPACTIVE);
    });
    pushActive(0, SDL_APPACTIVE);
    readButtons();
    done = true;
    watcher.join();
    EXPECT_EQ(whileAway, SDL_AUDIO_PAUSED);
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);
    SDL_CloseAudio();
}

// The sound stands still while away and goes on after; sound the game
// itself had stopped stays stopped.
TEST(DesktopSound, HeldWhileAwayOnlyIfItWasPlaying)
{
    ASSERT_NO_FATAL_FAILURE(openPlayingSilence());
    holdSound(true);
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PAUSED);
    holdSound(false);
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);
    SDL_PauseAudio(1);
    holdSound(true);
    holdSound(false);
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PAUSED);
    SDL_CloseAudio();
    SDL_Quit();
}

// SDL 1.2's timer subsystem runs a thread that wakes every millisecond
// whatever the game does; the clock and the delays work without it, so an
// idle desktop game must not start it.
TEST_F(DesktopInput, LeavesTheTimerThreadUnstarted)
{
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_TIMER), 0u);
    const uint32_t before = ticks();
    delay(2);
    EXPECT_GE(ticks() - before, 2u);
}

} // namespace

namespace {

// Busy work inside a frame: the machine's clock runs on by `ms`.
void workFor(uint32_t ms)
{
    const uint32_t start = SDL_GetTicks();
    while (SDL_GetTicks() - start < ms) {}
}

// [D49] During a player's game the clock is the game's own: it holds all
// frame, a rest that reaches the game's word reads that very tick however
// late it woke, a delay moves it by exactly its length, a rest with no word
// leaves it, and a frame input woke early reads the tick of the frame before.
TEST_F(DesktopInput, TheGameClockMovesOnlyAsTheGameWasToldItWould)
{
    holdGameClock(true);
    const uint32_t start = ticks();
    workFor(15);
    EXPECT_EQ(ticks(), start) << "the clock moved within a frame";

    frameDueBy(start + 5);
    presentFrame();
    EXPECT_EQ(ticks(), start + 5) << "a rest that woke 10 ms late";

    delay(20);
    EXPECT_EQ(ticks(), start + 25) << "a delay";

    // The rest waits for the game's tick on the game's clock, behind the
    // machine's by what was late before: it neither ends early nor reads later.
    frameDueBy(start + 45);
    presentFrame();
    EXPECT_EQ(ticks(), start + 45) << "a rest after lateness";

    presentFrame();
    EXPECT_EQ(ticks(), start + 45) << "a rest with no word";

    workFor(3);
    tap(SDLK_a);
    frameDueBy(start + 5025);
    const uint32_t restBegan = SDL_GetTicks();
    presentFrame();
    EXPECT_LT(SDL_GetTicks() - restBegan, 1000u) << "input did not wake the rest";
    EXPECT_EQ(ticks(), start + 45) << "a frame input woke early reads the tick of the frame before";
    EXPECT_EQ(readButtons(), buttonBit(ButtonA));
    // It keeps its place behind the machine's clock: the 3 ms worked before
    // the tap are not lost, so the next rest still ends on time.
    idle();
    EXPECT_GE(ticks(), start + 48) << "the woken frame's wait was taken as lateness";
    const uint32_t woken = ticks();

    // Released, it is the machine's clock again.
    holdGameClock(false);
    EXPECT_GE(ticks(), woken);
    workFor(2);
    EXPECT_GT(ticks(), woken);
}

} // namespace
