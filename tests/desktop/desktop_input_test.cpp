// The desktop flavour's keyboard, on SDL's dummy video driver: key events
// pushed into the queue stand for the window system's.
#include "platform/platform.h"

#include <gtest/gtest.h>

namespace {

class DesktopInput : public testing::Test {
  protected:
    void SetUp() override
    {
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
