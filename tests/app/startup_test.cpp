#include "app/buttons.h"
#include "app/startup.h"
#include "common/fresh_start.h"
#include "common/mode_watch.h"
#include "common/scratch_dir.h"
#include "gfx/background.h"
#include "gfx/images.h"
#include "platform/platform_script.h"
#include "rules/playfield.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Runs the whole program on the scripted platform until it hands over to the
// launcher, and says when that happened.
uint32_t runToLauncher()
{
    try {
        startAsAFreshProcess();
        runProgram();
    } catch (const LauncherReached& reached) {
        return reached.atMs;
    }
    ADD_FAILURE() << "the program did not hand over to the launcher";
    return 0;
}

TEST(StartUp, RunsThroughAndHandsOverToTheLauncher)
{
    ScratchDir scratch;
    scriptReset();
    scriptButtons({{2000, buttonBit(ButtonStart)}});
    runToLauncher();
    // Shutdown released everything it made.
    EXPECT_EQ(sheetSurface, nullptr);
    EXPECT_EQ(fontSurface, nullptr);
    EXPECT_EQ(monoBackground, nullptr);
    EXPECT_EQ(colourBackground, nullptr);
    EXPECT_FALSE(scriptJoystickOpen());
    // Starts in mono with every source rectangle on the mono rows.
    EXPECT_EQ(displayStyle, Mono);
    for (int i = 0; i < segmentCount; ++i) {
        EXPECT_EQ(segmentTable[i].sourceRect.y, initialSegmentTable[i].sourceRect.y) << i;
    }
    EXPECT_EQ(volumeLevel, 0); // left from attract mode, which mutes
}

TEST(StartUp, ClosingSequenceIsTwoAlarmsEachFollowedByABlackScreen)
{
    ScratchDir scratch;
    scriptReset();
    scriptButtons({{2000, buttonBit(ButtonStart)}});
    // Whether each presented frame is black from edge to edge.
    std::vector<bool> black;
    scriptOnFrame([&black] {
        const auto blackIndex = static_cast<Uint8>(SDL_MapRGB(screenSurface->format, 0, 0, 0));
        bool all = true;
        for (int y = 0; y < 240 && all; ++y) {
            const auto* row = static_cast<const Uint8*>(screenSurface->pixels) + y * screenSurface->pitch;
            for (int x = 0; x < 320 && all; ++x) all = row[x] == blackIndex;
        }
        black.push_back(all);
    });
    runToLauncher();
    const auto& sounds = scriptSounds();
    ASSERT_GE(sounds.size(), 2u);
    const SoundRequest& first = sounds[sounds.size() - 2];
    const SoundRequest& second = sounds[sounds.size() - 1];
    EXPECT_EQ(first.soundId, 2);
    EXPECT_EQ(second.soundId, 2);
    const auto& frames = scriptFrames();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[frames.size() - 2].atMs, first.atMs + 300);
    EXPECT_EQ(frames.back().atMs, second.atMs + 300);
    ASSERT_EQ(black.size(), frames.size());
    EXPECT_TRUE(black[black.size() - 2]);
    EXPECT_TRUE(black.back());
    EXPECT_FALSE(black[black.size() - 3]) << "the frame before the closing shows the game";
}

TEST(StartUp, MissingScreenIsReportedOnStandardOutputAfterTheStartUpPause)
{
    ScratchDir scratch;
    ScriptSettings settings;
    settings.screenAvailable = false;
    scriptReset(settings);
    scriptEvents({{5000, PlatformEvent::Press}});
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const uint32_t end = runToLauncher();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "SDL_SetVideoMode screen not initialised.\n");
    EXPECT_NE(err.find("screen"), std::string::npos);
    EXPECT_GE(end, 5000u); // waited for the press
    EXPECT_TRUE(scriptFrames().empty());
}

TEST(StartUp, AudioFailureShowsTheRedScreenAndWaits)
{
    ScratchDir scratch;
    scriptReset();
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    scriptEvents({{1000, PlatformEvent::Other}, {2000, PlatformEvent::Press}, {2000, PlatformEvent::Other}});
    testing::internal::CaptureStderr();
    uint32_t red = 0;
    scriptOnFrame([&red] { red = static_cast<const uint8_t*>(screenSurface->pixels)[0]; });
    const uint32_t end = runToLauncher();
    const std::string err = testing::internal::GetCapturedStderr();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_NE(err.find("audio"), std::string::npos);
    ASSERT_EQ(scriptFrames().size(), 1u);
    EXPECT_EQ(red, 0xE0u); // 255,0,0 in the default 3-3-2 palette
    EXPECT_GE(end, 2000u);
    EXPECT_TRUE(scriptSounds().empty());
}

TEST(StartUp, FailureWaitEndsOnCloseOrAfterTenQuietSeconds)
{
    ScratchDir scratch;
    struct Case {
        std::vector<ScriptedEvent> events;
        uint32_t endsAtLeast, endsBefore;
    };
    const Case cases[] = {
        {{}, 10000, 10100},                              // nobody there
        {{{3000, PlatformEvent::Close}}, 3000, 3100},    // window closed
        {{{4000, PlatformEvent::LeaveKey}}, 4000, 4100}, // Escape goes straight to the launcher
    };
    for (const Case& c : cases) {
        scriptReset();
        scriptEvents(c.events);
        startMedia();
        uint32_t end = 0;
        try {
            pollQuitEvents();
            end = ticks();
        } catch (const LauncherReached& reached) {
            end = reached.atMs;
        }
        EXPECT_GE(end, c.endsAtLeast);
        EXPECT_LT(end, c.endsBefore);
        stopMedia();
    }
}

TEST(StartUp, EndsWithStatusZeroWhenThereIsNoLauncher)
{
    ScratchDir scratch;
    ScriptSettings settings;
    settings.launcherExists = false;
    scriptReset(settings);
    scriptButtons({{2000, buttonBit(ButtonStart)}});
    EXPECT_EQ(runProgram(), 0);
}

} // namespace

namespace {

void writeScoreFileWithTopScore(int32_t top)
{
    unsigned char bytes[80] = {};
    for (int i = 0; i < 10; ++i) {
        bytes[8 * i] = 'A';
        bytes[8 * i + 1] = 'B';
        bytes[8 * i + 2] = 'C';
    }
    for (int b = 0; b < 4; ++b) bytes[4 + b] = static_cast<unsigned char>(static_cast<uint32_t>(top) >> (8 * b));
    FILE* file = std::fopen("score.dat", "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(bytes, 1, sizeof bytes, file), sizeof bytes);
    std::fclose(file);
}

TEST(StartUp, JinglePlaysOnlyWhenTheBestGameAScoreIsAboveAThousand)
{
    struct Case {
        int32_t top;
        bool jingle;
        uint32_t firstFrameAt;
    };
    for (const Case& c : {Case{1000, false, 900}, Case{1001, true, 3680}, Case{-5, false, 900}}) {
        SCOPED_TRACE(c.top);
        ScratchDir scratch;
        writeScoreFileWithTopScore(c.top);
        scriptReset();
        scriptButtons({{5000, buttonBit(ButtonStart)}});
        runToLauncher();
        ASSERT_FALSE(scriptFrames().empty());
        EXPECT_EQ(scriptFrames().front().atMs, c.firstFrameAt);
        const bool jingle = !scriptSounds().empty() && scriptSounds().front().soundId == 3;
        EXPECT_EQ(jingle, c.jingle);
        if (jingle) {
            EXPECT_EQ(scriptSounds().front().atMs, 0u);
        }
    }
}

TEST(StartUp, AQuitFromTheWindowSystemEndsTheProgramThroughTheLauncher)
{
    // In a game, and during the start-up pause, before anything is drawn.
    for (const uint32_t quitAt : {5000u, 500u}) {
        ScratchDir scratch;
        scriptReset();
        scriptButtons({{2000, buttonBit(ButtonA)}, {2100, 0}});
        scriptQuitRequestAt(quitAt);
        const uint32_t end = runToLauncher();
        EXPECT_EQ(end, quitAt);
        EXPECT_EQ(sheetSurface, nullptr); // everything was released on the way out
    }
}

// What a player's game starts with, given what the machine kept: a kept
// style and a kept volume on the rules' steps are taken, anything else is
// ignored and the game starts in mono at 64, as with nothing kept.
TEST(StartUp, KeptDisplayStyleAndVolumeAreTakenWhenTheyAreValid)
{
    struct Case {
        int32_t colour, volume;
        DisplayStyle style;
        int32_t level;
    };
    const Case cases[] = {
        {1, 96, Colour, 96}, {0, 32, Mono, 32},     {noSetting, noSetting, Mono, 64},
        {1, 0, Colour, 0},   {1, 128, Colour, 128}, {2, 100, Mono, 64},
        {0, 144, Mono, 64},  {1, -16, Colour, 64},
    };
    for (const Case& c : cases) {
        ScratchDir scratch;
        ScriptSettings settings;
        settings.keptStyle = c.colour;
        settings.keptVolume = c.volume;
        scriptReset(settings);
        // A, then Start ends the game and Start in the hold leaves.
        scriptButtons({{2000, buttonBit(ButtonA)},
                       {2100, 0},
                       {3000, buttonBit(ButtonStart)},
                       {3100, 0},
                       {4000, buttonBit(ButtonStart)}});
        bool played = false;
        DisplayStyle style = Mono;
        int32_t level = -1;
        int32_t rowShift = -1;
        scriptOnFrame([&] {
            if (activeModeController == nullptr || activeModeController->state != ModeState::PlayGameA) return;
            played = true;
            style = displayStyle;
            level = volumeLevel;
            rowShift = segmentTable[0].sourceRect.y - initialSegmentTable[0].sourceRect.y;
        });
        runToLauncher();
        const std::string what = "kept " + std::to_string(c.colour) + ", " + std::to_string(c.volume);
        ASSERT_TRUE(played) << what;
        EXPECT_EQ(style, c.style) << what;
        EXPECT_EQ(rowShift, c.style == Colour ? 240 : 0) << what; // the art drawn is the style's
        EXPECT_EQ(level, c.level) << what;
        // Nothing was changed, so nothing new was kept.
        EXPECT_EQ(scriptKept(Setting::Style), c.colour) << what;
        EXPECT_EQ(scriptKept(Setting::Volume), c.volume) << what;
    }
}

// Select and the volume buttons keep what they set, in a game or in attract
// mode; the first volume press only brings the bar up and keeps nothing, and
// a press that changes nothing keeps nothing (attract mode's own mute is
// never kept as the player's level).
TEST(StartUp, SelectAndTheVolumeButtonsKeepWhatTheySet)
{
    struct Case {
        bool inGame;
        std::vector<int> presses;
        int32_t colour, volume;
    };
    const Case cases[] = {
        {true, {ButtonSelect}, 1, noSetting},
        {true, {ButtonSelect, ButtonSelect}, 0, noSetting},
        {true, {ButtonVolUp}, noSetting, noSetting},
        {true, {ButtonVolUp, ButtonVolUp, ButtonVolUp, ButtonVolDown}, noSetting, 80},
        {true, {ButtonVolDown, ButtonVolDown, ButtonSelect, ButtonSelect, ButtonSelect}, 1, 48},
        {false, {ButtonSelect}, 1, noSetting},
        {false, {ButtonVolDown, ButtonVolDown}, noSetting, noSetting},
        {false, {ButtonVolUp, ButtonVolUp}, noSetting, 16},
    };
    for (const Case& c : cases) {
        ScratchDir scratch;
        scriptReset();
        std::vector<ButtonChange> script;
        if (c.inGame) script = {{2000, buttonBit(ButtonA)}, {2100, 0}};
        uint32_t at = 2200;
        for (int button : c.presses) {
            script.push_back({at, buttonBit(button)});
            script.push_back({at + 50, 0});
            at += 100;
        }
        // Start ends the game; Start in the hold or attract mode leaves.
        if (c.inGame) {
            script.push_back({at + 500, buttonBit(ButtonStart)});
            script.push_back({at + 600, 0});
        }
        script.push_back({at + 1500, buttonBit(ButtonStart)});
        scriptButtons(script);
        runToLauncher();
        const std::string what =
            std::string(c.inGame ? "in a game, " : "in attract mode, ") + std::to_string(c.presses.size()) + " presses";
        EXPECT_EQ(scriptKept(Setting::Style), c.colour) << what;
        EXPECT_EQ(scriptKept(Setting::Volume), c.volume) << what;
    }
}

} // namespace
