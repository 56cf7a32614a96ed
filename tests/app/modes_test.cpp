#include "app/buttons.h"
#include "audio/sound.h"
#include "flow_fixture.h"
#include "scores/highscores.h"
#include "tests/scores/score_files.h"

#include <cstring>
#include <vector>

namespace {

using enum ModeState;

constexpr uint32_t controllerStart = 900; // after the silent start-up pause

TEST_F(FlowTest, AButtonHeldAtEntryKeepsTheScreenUnchangedUntilReleased)
{
    run({press(0, ButtonStart), release(1500), press(3000, ButtonStart)});
    const auto frames = controllerFrames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().atMs, 1500u);
    EXPECT_EQ(frames.front().state, Attract);
    // Start in attract mode leaves without drawing that pass's frame.
    EXPECT_EQ(frames.back().atMs, 2999u);
    EXPECT_GE(endedAt, 3000u);
}

TEST_F(FlowTest, OverlayPagesChangeEveryFiveSecondsInOrder)
{
    run({press(23000, ButtonStart)});
    const auto frames = controllerFrames();
    ASSERT_FALSE(frames.empty());
    const uint32_t start = frames.front().atMs;
    EXPECT_EQ(start, controllerStart);
    // The page counter moves in the pass at 5000 ms; the next frame shows it.
    struct Case {
        uint32_t atMs;
        int32_t page;
    };
    for (const Case& c :
         {Case{4999, 0}, Case{5000, 1}, Case{9999, 1}, Case{10000, 2}, Case{15000, 3}, Case{20000, 0}}) {
        const FrameTrace* f = firstFrameAtOrAfter(start + c.atMs);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->overlayPage, c.page) << c.atMs;
    }
}

TEST_F(FlowTest, XTogglesTheOverlayOncePerPressWithoutDrawingThatPass)
{
    run({press(2000, ButtonX), release(2500), press(3000, ButtonX), release(3100), press(4000, ButtonX), release(4100),
         press(5000, ButtonStart)});
    struct Case {
        uint32_t atMs;
        int32_t visible;
    };
    for (const Case& c : {Case{1999, 1}, Case{2001, 0}, Case{2499, 0}, Case{2600, 0}, Case{3001, 1}, Case{4001, 0}}) {
        const FrameTrace* f = firstFrameAtOrAfter(c.atMs);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->overlayVisible, c.visible) << c.atMs;
    }
    // The toggling pass draws nothing, so the one frame at 2000 ms already
    // comes from the next pass, with the overlay hidden.
    int framesAt2000 = 0;
    for (const FrameTrace& f : trace) framesAt2000 += f.atMs == 2000 ? 1 : 0;
    EXPECT_EQ(framesAt2000, 1);
    EXPECT_EQ(firstFrameAtOrAfter(2000)->overlayVisible, 0);
}

TEST_F(FlowTest, VolumeBarFirstPressOnlyShowsItThenStepsWhileShowing)
{
    run({press(2000, ButtonVolUp), release(2050), press(2500, ButtonVolUp), release(2550), press(4100, ButtonVolUp),
         release(4150), press(6000, ButtonStart)});
    // Attract mode is muted: the first press only shows the bar at level 0.
    EXPECT_EQ(firstFrameAtOrAfter(2001)->volumeLevel, 0);
    EXPECT_EQ(firstFrameAtOrAfter(2001)->volumeBarStart, 2000u);
    EXPECT_EQ(firstFrameAtOrAfter(2501)->volumeLevel, 16);
    // The bar stays 1000 ms after the last press, then the next press only shows it again.
    EXPECT_EQ(firstFrameAtOrAfter(3499)->volumeBarStart, 2500u);
    EXPECT_EQ(firstFrameAtOrAfter(3501)->volumeBarStart, 0u);
    EXPECT_EQ(firstFrameAtOrAfter(4101)->volumeLevel, 16);
}

TEST_F(FlowTest, AStartsGameAAtTheRememberedVolumeAndStartEndsItAtOnce)
{
    run({press(2000, ButtonA), release(2100), press(3000, ButtonStart), release(3100), press(3200, ButtonStart)});
    const FrameTrace* inGame = firstFrameAtOrAfter(2200);
    ASSERT_NE(inGame, nullptr);
    EXPECT_EQ(inGame->state, PlayGameA);
    EXPECT_EQ(inGame->variant, GameA);
    EXPECT_EQ(inGame->volumeLevel, 64);
    // Start ends the game without the three alarms; a score of 0 earns no
    // place, so the hold shows the final picture at once, and Start pressed
    // again there leaves after that pass's frame.
    const FrameTrace* held = firstFrameAtOrAfter(3000);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->state, PostGame);
    EXPECT_EQ(held->atMs, 3000u);
    const auto frames = controllerFrames();
    EXPECT_EQ(frames.back().state, PostGame);
    EXPECT_EQ(frames.back().atMs, 3200u);
    int alarmsBeforeClosing = 0;
    for (const SoundRequest& s : scriptSounds()) {
        if (s.soundId == soundAlarm && s.atMs < 3000) ++alarmsBeforeClosing;
    }
    EXPECT_EQ(alarmsBeforeClosing, 0);
}

TEST_F(FlowTest, ANewGameHidesTheBarSoItsFirstVolumePressOnlyShowsIt)
{
    // The bar from attract mode would still show for 900 ms when A starts the game.
    run({press(2000, ButtonVolUp), release(2050), press(2100, ButtonA), release(2150), press(2400, ButtonVolUp),
         release(2450), press(3000, ButtonStart), release(3050), press(3100, ButtonStart)});
    const FrameTrace* firstInGame = firstFrameAtOrAfter(2100);
    ASSERT_NE(firstInGame, nullptr);
    EXPECT_EQ(firstInGame->state, PlayGameA);
    EXPECT_EQ(firstInGame->volumeBarStart, 0u);
    const FrameTrace* pressed = firstFrameAtOrAfter(2401);
    ASSERT_NE(pressed, nullptr);
    EXPECT_EQ(pressed->volumeBarStart, 2400u);
    EXPECT_EQ(pressed->volumeLevel, 64) << "the first press in the game only shows the bar";
}

TEST_F(FlowTest, AStartThatEndsAGameLeavesOnlyWhenPressedAgain)
{
    // Start ends a Game A at 3000 ms and stays held for a while; the game's 0
    // earns a place only against a table of -1s. Whatever reads the buttons
    // meanwhile, the program goes on until Start is let go and pressed again.
    constexpr uint32_t frameMs = 10;
    constexpr uint32_t endedByStart = 3000;
    struct Case {
        const char* label;
        bool earnsAPlace;
        uint32_t heldMs;
        ModeState letGoIn;
    };
    const Case cases[] = {
        {"held into the hold", false, 1000, PostGame},
        {"held through the hold into attract mode", false, 12000, Attract},
        {"held into the initials entry", true, 1000, PlayGameA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        trace.clear();
        HighScoreTable table;
        std::memcpy(table, defaultHighScores, sizeof table);
        if (c.earnsAPlace) {
            for (HighScoreEntry& entry : table) entry = {"ZZZ", -1};
        }
        writeFile("score.dat", fileBytesOf(table));
        const uint32_t letGo = endedByStart + c.heldMs;
        std::vector<ButtonChange> buttons = {press(2000, ButtonA), release(2100), press(endedByStart, ButtonStart),
                                             release(letGo)};
        if (c.earnsAPlace) {
            // Start hides B in the entry (the lower button wins), so B comes after.
            buttons.push_back(press(letGo + 200, ButtonB));
            buttons.push_back(release(letGo + 300));
        }
        const uint32_t pressedAgain = letGo + 1000;
        buttons.push_back(press(pressedAgain, ButtonStart));
        run(buttons, frameMs);

        const FrameTrace* stillHeld = firstFrameAtOrAfter(letGo - frameMs);
        ASSERT_NE(stillHeld, nullptr) << "the program left while the Start that ended the game was held";
        EXPECT_LT(stillHeld->atMs, letGo);
        EXPECT_EQ(stillHeld->state, c.letGoIn);
        // The fresh press leaves at once: in the hold after that pass's frame,
        // in attract mode without one.
        const auto frames = controllerFrames();
        EXPECT_GE(frames.back().atMs + frameMs, pressedAgain);
        EXPECT_LE(frames.back().atMs, pressedAgain);
        EXPECT_GE(endedAt, pressedAgain);
    }
}

TEST_F(FlowTest, AVolumeSetInAttractModeHoldsForTheGame)
{
    run({press(2000, ButtonVolUp), release(2050), press(2300, ButtonVolUp), release(2350), press(3000, ButtonB),
         release(3100), press(4000, ButtonStart), release(4050), press(4100, ButtonStart)});
    const FrameTrace* inGame = firstFrameAtOrAfter(3200);
    ASSERT_NE(inGame, nullptr);
    EXPECT_EQ(inGame->state, PlayGameB);
    EXPECT_EQ(inGame->volumeLevel, 16);
}

} // namespace

namespace {

// The first frame of the given state after `from`, or null.
const FrameTrace* firstInState(const std::vector<FrameTrace>& frames, ModeState state, uint32_t from = 0)
{
    for (const FrameTrace& f : frames) {
        if (f.state == state && f.atMs >= from) return &f;
    }
    return nullptr;
}

TEST_F(FlowTest, ALostGameSoundsThreeAlarmsThenHoldsTenSecondsThenDemosItsVariant)
{
    // Game B, nobody playing: the catcher stays in lane 0 until the third miss.
    constexpr uint32_t frameMs = 2;
    bool held = false;
    run({press(2000, ButtonB), release(2100)}, frameMs, [&held](const FrameTrace& f) {
        held = held || f.state == PostGame;
        return held && f.state == Attract;
    });
    const auto frames = controllerFrames();
    const FrameTrace* hold = firstInState(frames, PostGame);
    ASSERT_NE(hold, nullptr);
    EXPECT_EQ(hold->misses, 3);
    // The last three alarms before the hold are the game-over ones, each
    // right after a frame and 500 ms apart (plus the frame's own time here).
    std::vector<uint32_t> alarms;
    for (const SoundRequest& s : scriptSounds()) {
        if (s.soundId == soundAlarm && s.atMs < hold->atMs) alarms.push_back(s.atMs);
    }
    ASSERT_GE(alarms.size(), 3u);
    const size_t n = alarms.size();
    EXPECT_EQ(alarms[n - 2] - alarms[n - 3], 500u + frameMs);
    EXPECT_EQ(alarms[n - 1] - alarms[n - 2], 500u + frameMs);
    EXPECT_EQ(hold->atMs, alarms[n - 1] + 500); // a score of 3 earns no place: straight to the hold
    // The hold ends in the first pass after more than 9999 ms, into a demo of Game B.
    const FrameTrace* demo = firstInState(frames, Attract, hold->atMs);
    ASSERT_NE(demo, nullptr);
    EXPECT_GE(demo->atMs - hold->atMs, 10000u);
    EXPECT_LE(demo->atMs - hold->atMs, 10000u + frameMs);
    EXPECT_EQ(demo->variant, GameB);
    EXPECT_EQ(demo->overlayPage, 0);
    EXPECT_EQ(demo->overlayVisible, 1);
    EXPECT_EQ(demo->volumeLevel, 0);
}

TEST_F(FlowTest, AOrBDuringTheHoldStartsANewGameAtOnce)
{
    // A is pressed in the fifth second of the hold, whenever that comes.
    uint32_t pressedAt = 0;
    run({press(2000, ButtonA), release(2100)}, 2, [&pressedAt](const FrameTrace& f) {
        if (pressedAt == 0 && f.state == PostGame) {
            pressedAt = f.atMs + 5000;
            scriptButtons({press(pressedAt, ButtonA), release(pressedAt + 100)});
        }
        return pressedAt != 0 && f.state == PlayGameA && f.atMs > pressedAt + 200;
    });
    ASSERT_NE(pressedAt, 0u);
    const std::vector<FrameTrace> frames = controllerFrames();
    const FrameTrace* again = firstInState(frames, PlayGameA, pressedAt);
    ASSERT_NE(again, nullptr);
    EXPECT_LE(again->atMs, pressedAt + 4);
    EXPECT_EQ(again->score, 0);
    EXPECT_EQ(again->volumeLevel, 64); // the level of the game before
}

} // namespace
