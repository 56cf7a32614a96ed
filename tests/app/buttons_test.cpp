// The three button readers and the volume rule, called directly with the
// buttons held from a script: which command each button gives in each
// reader, what it does on the side, and what a held button hides.
#include "app/buttons.h"
#include "gfx/background.h"
#include "platform/platform_script.h"
#include "rules/game.h"
#include "volume_bar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

// Failure messages show a command by its number.
inline void PrintTo(ButtonCommand command, std::ostream* out) { *out << static_cast<int>(command); }

namespace {

using enum ButtonCommand;

constexpr uint32_t start = 5000; // a tick count well away from 0, which means "bar hidden"

class ButtonReaders : public testing::Test {
  protected:
    // Runs before each test and again, called by hand, before each pass of the per-button loops:
    // the globals are reset, the script clock starts at `start`, and the volume is set to 64 so
    // that a step either way would show.
    void SetUp() override
    {
        resetGlobals();
        ScriptSettings settings;
        settings.startMs = start;
        scriptReset(settings);
        startMedia();
        ASSERT_NE(openScreen(), nullptr);
        openJoystick();
        resetGame(GameA);
        volumeLevel = 64;
    }
    void TearDown() override
    {
        stopMedia();
        resetGlobals();
    }

    // Clears the globals these tests change, in SetUp and TearDown alike, so that a switched
    // style, a shown bar or a remembered button from one pass cannot reach the next.
    static void resetGlobals()
    {
        std::memcpy(segmentTable, initialSegmentTable, sizeof segmentTable);
        std::memset(fallerSlots, 0, sizeof fallerSlots);
        displayStyle = Mono;
        volumeLevel = 0;
        volumeBarStart = 0;
        // noButton in the menu and game edge memories makes the first read of a pass treat its
        // held button as a new press.
        lastMenuButton = noButton;
        lastGameButton = noButton;
        startHeldFromGame = false;
    }

    // From now on exactly `held` is held.
    static void hold(ButtonSet held) { scriptButtons({{0, held}}); }

    // A travelling faller on the bounce point of `lane`, for seeing whether
    // a reader call ran the catch check.
    static void fallerOnBouncePoint(int32_t lane)
    {
        fallerSlots[0] = {1, bouncePointOfLane(lane), Travelling, HighRoute};
    }
    static bool caught() { return fallerSlots[0].state == Caught; }
};

std::string nameOf(int button) { return "button " + std::to_string(button); }

// What one button held alone does to a reader in its first call.
struct Effect {
    ButtonCommand command;
    int32_t lane; // catcher lane afterwards, starting from lane 1
    bool styleSwitched;
    bool barShown;
};

TEST_F(ButtonReaders, EveryButtonAloneInTheMenuReader)
{
    // Only A, B, X and Start are commands; Select and the volume buttons act
    // on the side; the stick, L, R, Y and the stick press are not looked at.
    ButtonCommand commands[buttonCount];
    // Every button not set below must give no command at all in the menu reader.
    for (ButtonCommand& c : commands) c = CmdNone;
    commands[ButtonA] = CmdGameA;
    commands[ButtonB] = CmdGameB;
    commands[ButtonX] = CmdToggleOverlay;
    commands[ButtonStart] = CmdLeave;
    for (int button = 0; button < buttonCount; ++button) {
        SCOPED_TRACE(nameOf(button));
        // SetUp runs again for each button, on top of the fixture's own call, so every pass starts
        // from the same state; TearDown ends each pass the same way.
        SetUp();
        // From the reset this leaves the catcher on lane 1, so the later lane check shows a move
        // to either side.
        moveCatcher(+1);
        fallerOnBouncePoint(1);
        hold(buttonBit(button));
        const ButtonCommand command = readMenuButtons();
        EXPECT_EQ(command, commands[button]);
        EXPECT_EQ(displayStyle, button == ButtonSelect ? Colour : Mono);
        const bool volume = button == ButtonVolUp || button == ButtonVolDown;
        // A shown bar records the tick of its press, here the script's `start`; 0 means it was
        // never shown.
        EXPECT_EQ(volumeBarStart, volume ? start : 0u);
        EXPECT_EQ(volumeLevel, 64) << "a first volume press only shows the bar";
        EXPECT_EQ(gameState.lane, 1) << "the menu reader never moves the catcher";
        EXPECT_FALSE(caught()) << "the menu reader alone runs no catch check";
        // Held on: A, B and Start act again; everything else acts once.
        const bool repeats = button == ButtonA || button == ButtonB || button == ButtonStart;
        // Repeating A, B or Start gives the same command again; a repeated Select must not switch
        // the style back, as the next check shows.
        EXPECT_EQ(readMenuButtons(), repeats ? command : CmdNone);
        EXPECT_EQ(displayStyle, button == ButtonSelect ? Colour : Mono);
        TearDown();
    }
}

TEST_F(ButtonReaders, EveryButtonAloneInTheGameReader)
{
    Effect effects[buttonCount];
    // By default a button gives no command and leaves the catcher on lane 1; only the entries set
    // below differ.
    for (Effect& e : effects) e = {CmdNone, 1, false, false};
    effects[ButtonLeft].lane = effects[ButtonL].lane = 0;
    effects[ButtonRight].lane = effects[ButtonR].lane = 2;
    effects[ButtonStart].command = CmdLeave;
    effects[ButtonSelect].styleSwitched = true;
    effects[ButtonVolUp].barShown = effects[ButtonVolDown].barShown = true;
    for (int button = 0; button < buttonCount; ++button) {
        SCOPED_TRACE(nameOf(button));
        const Effect& want = effects[button];
        SetUp();
        moveCatcher(+1);
        // The faller waits on the lane the button should leave the catcher on, so it is caught
        // only where the reader moved first and then ran the catch check.
        fallerOnBouncePoint(want.lane);
        hold(buttonBit(button));
        EXPECT_EQ(readGameButtons(), want.command);
        EXPECT_EQ(gameState.lane, want.lane);
        // Only the segment of the catcher's lane is lit, so a move also changes which segment
        // shows.
        for (int32_t lane = 0; lane < laneCount; ++lane) EXPECT_EQ(segmentTable[lane].lit, lane == want.lane ? 1 : 0);
        EXPECT_EQ(displayStyle, want.styleSwitched ? Colour : Mono);
        EXPECT_EQ(volumeBarStart, want.barShown ? start : 0u);
        EXPECT_EQ(volumeLevel, 64);
        // Start ends the game at once, without the catch check.
        EXPECT_EQ(caught(), want.command != CmdLeave);
        // Held on: only Start acts again.
        EXPECT_EQ(readGameButtons(), want.command);
        // A held direction or shoulder button does not move the catcher a second time.
        EXPECT_EQ(gameState.lane, want.lane);
        EXPECT_EQ(displayStyle, want.styleSwitched ? Colour : Mono);
        TearDown();
    }
}

TEST_F(ButtonReaders, AHeldButtonHidesTheOnesAfterIt)
{
    struct Case {
        const char* what;
        ButtonSet held;
        ButtonCommand command;
        bool styleSwitched;
        bool barShown;
    };
    // The menu order these cases show: A, B, X, Start, Select, volume up, volume down, each hiding
    // the ones after it; L is not read at all, so A behind it still acts.
    const Case menuCases[] = {
        {"A and B", buttonBit(ButtonA) | buttonBit(ButtonB), CmdGameA, false, false},
        {"B and X", buttonBit(ButtonB) | buttonBit(ButtonX), CmdGameB, false, false},
        {"X and Start", buttonBit(ButtonX) | buttonBit(ButtonStart), CmdToggleOverlay, false, false},
        {"Start and Select", buttonBit(ButtonStart) | buttonBit(ButtonSelect), CmdLeave, false, false},
        {"Select and volume up", buttonBit(ButtonSelect) | buttonBit(ButtonVolUp), CmdNone, true, false},
        {"volume up and down", buttonBit(ButtonVolUp) | buttonBit(ButtonVolDown), CmdNone, false, true},
        {"L and A", buttonBit(ButtonL) | buttonBit(ButtonA), CmdGameA, false, false},
    };
    for (const Case& c : menuCases) {
        SCOPED_TRACE(std::string("menu: ") + c.what);
        SetUp();
        hold(c.held);
        EXPECT_EQ(readMenuButtons(), c.command);
        EXPECT_EQ(displayStyle, c.styleSwitched ? Colour : Mono);
        EXPECT_EQ(volumeBarStart, c.barShown ? start : 0u);
        TearDown();
    }
    // X held, then Start pressed as well: Start is not seen while X is held.
    SetUp();
    hold(buttonBit(ButtonX));
    EXPECT_EQ(readMenuButtons(), CmdToggleOverlay);
    // Start joins while X is still held; X is no new press, and Start stays hidden behind it.
    hold(buttonBit(ButtonX) | buttonBit(ButtonStart));
    EXPECT_EQ(readMenuButtons(), CmdNone);
    TearDown();

    struct GameCase {
        const char* what;
        ButtonSet held;
        ButtonCommand command;
        int32_t lane; // from lane 1
        bool styleSwitched;
    };
    // In the game reader L and R come before Start and Select, L before R, and Start before
    // Select; A and B do nothing there.
    const GameCase gameCases[] = {
        {"L and Start", buttonBit(ButtonL) | buttonBit(ButtonStart), CmdNone, 0, false},
        {"R and Select", buttonBit(ButtonR) | buttonBit(ButtonSelect), CmdNone, 2, false},
        {"L and R", buttonBit(ButtonL) | buttonBit(ButtonR), CmdNone, 0, false},
        {"Start and Select", buttonBit(ButtonStart) | buttonBit(ButtonSelect), CmdLeave, 1, false},
        {"Select and volume up", buttonBit(ButtonSelect) | buttonBit(ButtonVolUp), CmdNone, 1, true},
        {"A and B", buttonBit(ButtonA) | buttonBit(ButtonB), CmdNone, 1, false},
    };
    for (const GameCase& c : gameCases) {
        SCOPED_TRACE(std::string("game: ") + c.what);
        SetUp();
        moveCatcher(+1);
        hold(c.held);
        EXPECT_EQ(readGameButtons(), c.command);
        EXPECT_EQ(gameState.lane, c.lane);
        EXPECT_EQ(displayStyle, c.styleSwitched ? Colour : Mono);
        // No case here shows the bar: the only volume button held sits behind Select.
        EXPECT_EQ(volumeBarStart, 0u);
        TearDown();
    }
}

TEST_F(ButtonReaders, SlidingFromLToStickLeftMovesOnce)
{
    // Two moves from the reset put the catcher on lane 2; the L press then moves it to 1.
    moveCatcher(+1);
    moveCatcher(+1);
    hold(buttonBit(ButtonL));
    readGameButtons();
    hold(buttonBit(ButtonL) | buttonBit(ButtonLeft));
    // Left joined to a held L, and then Left alone, count as the same held move, not as new
    // presses.
    readGameButtons();
    hold(buttonBit(ButtonLeft));
    readGameButtons();
    EXPECT_EQ(gameState.lane, 1);
    // Only after everything is let go does Left count as a new press and move the catcher to lane
    // 0.
    hold(0);
    readGameButtons();
    hold(buttonBit(ButtonLeft));
    readGameButtons();
    EXPECT_EQ(gameState.lane, 0);
}

TEST_F(ButtonReaders, TheTwoEdgeMemoriesAreSeparate)
{
    // Select held from the menu into a game switches again there.
    hold(buttonBit(ButtonSelect));
    readMenuButtons();
    EXPECT_EQ(displayStyle, Colour);
    // The game reader keeps its own memory, still empty, so the same held Select is a new press
    // there and switches the style back.
    readGameButtons();
    EXPECT_EQ(displayStyle, Mono);
    // Now both memories hold Select, and neither reader switches again.
    readMenuButtons();
    readGameButtons();
    EXPECT_EQ(displayStyle, Mono);
}

TEST_F(ButtonReaders, AStartHeldFromAGameLeavesOnlyOnceLetGoAndPressedAgain)
{
    struct Read {
        bool inGame; // which reader reads
        ButtonSet held;
        ButtonCommand command;
    };
    const ButtonSet startBit = buttonBit(ButtonStart);
    struct Case {
        const char* what;
        std::vector<Read> reads;
    };
    // The Start that ended a game is ignored by the menu until a read with nothing held; a Start
    // hidden behind L in the game counts as held over too; letting go inside the game clears it; A
    // still acts while Start is ignored; a Start first pressed in the menu leaves on every read.
    const Case cases[] = {
        {"the Start that ended the game",
         {{true, startBit, CmdLeave}, {false, startBit, CmdNone}, {false, 0, CmdNone}, {false, startBit, CmdLeave}}},
        {"hidden by L in the game", {{true, startBit | buttonBit(ButtonL), CmdNone}, {false, startBit, CmdNone}}},
        {"let go in the game", {{true, startBit, CmdLeave}, {true, 0, CmdNone}, {false, startBit, CmdLeave}}},
        {"A still starts a game over it",
         {{true, startBit, CmdLeave}, {false, startBit | buttonBit(ButtonA), CmdGameA}}},
        {"pressed first in the menu", {{false, startBit, CmdLeave}, {false, startBit, CmdLeave}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        for (size_t i = 0; i < c.reads.size(); ++i) {
            const Read& r = c.reads[i];
            hold(r.held);
            EXPECT_EQ(r.inGame ? readGameButtons() : readMenuButtons(), r.command) << "read " << i;
        }
        TearDown();
    }
    // Ignored, the held Start hides nothing: Select still switches the style.
    hold(buttonBit(ButtonStart));
    readGameButtons();
    hold(buttonBit(ButtonStart) | buttonBit(ButtonSelect));
    EXPECT_EQ(readMenuButtons(), CmdNone);
    EXPECT_EQ(displayStyle, Colour);
}

TEST_F(ButtonReaders, VolumePressesStepOnlyWhileTheBarShows)
{
    struct Case {
        const char* what;
        int32_t level;
        int button;
        int32_t after; // level after a first and a second press
    };
    // Each press steps by 16 within 0 to 128: 64 goes to 80 or 48, 112 up stops at 128, 16 down
    // stops at 0, and the ends stay where they are.
    const Case cases[] = {
        {"up from 64", 64, ButtonVolUp, 80},      {"down from 64", 64, ButtonVolDown, 48},
        {"up at the top", 128, ButtonVolUp, 128}, {"down at the bottom", 0, ButtonVolDown, 0},
        {"up from 112", 112, ButtonVolUp, 128},   {"down from 16", 16, ButtonVolDown, 0},
    };
    for (const bool inGame : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(inGame ? "game reader, " : "menu reader, ") + c.what);
            SetUp();
            volumeLevel = c.level;
            const auto read = [inGame] { return inGame ? readGameButtons() : readMenuButtons(); };
            hold(buttonBit(c.button));
            // A first press with the bar hidden only shows it; the level is unchanged.
            read();
            EXPECT_EQ(volumeLevel, c.level);
            EXPECT_EQ(volumeBarStart, start);
            // Letting go makes the next hold a new press; 400 ms is inside the bar's second, so
            // that press steps the level.
            hold(0);
            scriptAdvance(400);
            read();
            hold(buttonBit(c.button));
            read();
            EXPECT_EQ(volumeLevel, c.after);
            // The stepping press restarts the bar's second from its own tick, 5000 + 400.
            EXPECT_EQ(volumeBarStart, start + 400);
            TearDown();
        }
    }
}

TEST_F(ButtonReaders, APressAfterTheBarHasGoneOnlyShowsItAgain)
{
    hold(buttonBit(ButtonVolUp));
    readMenuButtons();
    hold(0);
    readMenuButtons();
    // 1500 ms after the press the bar is past its second, and updateVolumeBar hides it by setting
    // its start to 0.
    scriptAdvance(1500);
    updateVolumeBar(ticks());
    EXPECT_EQ(volumeBarStart, 0u);
    hold(buttonBit(ButtonVolUp));
    readMenuButtons();
    // So the next press counts as a first one again: the bar returns at 6500 and the level stays
    // 64.
    EXPECT_EQ(volumeLevel, 64);
    EXPECT_EQ(volumeBarStart, start + 1500);
}

TEST_F(ButtonReaders, FirstPressedButtonGivesTheLowestHeldIndex)
{
    hold(0);
    EXPECT_EQ(firstPressedButton(), 255);
    hold(buttonBit(ButtonUp) | buttonBit(ButtonStart));
    EXPECT_EQ(firstPressedButton(), ButtonUp);
    hold(buttonBit(ButtonStickPress) | buttonBit(ButtonVolDown));
    // The lowest index wins, not the order of pressing: volume down has a lower index than the
    // stick press.
    EXPECT_EQ(firstPressedButton(), ButtonVolDown);
    hold(buttonBit(ButtonStickPress));
    EXPECT_EQ(firstPressedButton(), ButtonStickPress);
}

TEST_F(ButtonReaders, WithoutAJoystickNothingIsHeld)
{
    // With the joystick closed no reader sees the script's held buttons, and the catcher stays on
    // lane 1.
    closeJoystick();
    hold(buttonBit(ButtonA) | buttonBit(ButtonStart) | buttonBit(ButtonL));
    EXPECT_EQ(firstPressedButton(), 255);
    EXPECT_EQ(readMenuButtons(), CmdNone);
    moveCatcher(+1);
    EXPECT_EQ(readGameButtons(), CmdNone);
    EXPECT_EQ(gameState.lane, 1);
}

TEST_F(ButtonReaders, TheBarIsDrawnForASecondAfterTheLastPress)
{
    toggleDisplayStyle(segmentTable);
    const Uint8 grey = static_cast<Uint8>(SDL_MapRGB(screenSurface->format, 146, 146, 170));
    struct Case {
        uint32_t barStart;
        uint32_t now;
        int32_t level;
        int boxes; // -1: not drawn
        uint32_t barStartAfter;
    };
    // Boxes follow the level in steps of 16 (64 gives 4, 128 gives 8, 0 a drawn but empty bar);
    // from 1000 ms on nothing is drawn and the start is cleared to 0.
    const Case cases[] = {
        {start, start, 64, 4, start},
        {start, start + 999, 128, 8, start},
        {start, start + 999, 0, 0, start},
        {start, start + 1000, 64, -1, 0},
        {0, 500, 64, -1, 0}, // 0 always means hidden, even in the first second
        {start, start + 5000, 16, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.now - c.barStart) + " ms after a press at " + std::to_string(c.barStart));
        // Each case repaints a plain grey background first, so barBoxesShown counts only what this
        // update drew.
        SDL_FillRect(screenSurface, nullptr, grey);
        volumeBarStart = c.barStart;
        volumeLevel = c.level;
        updateVolumeBar(c.now);
        EXPECT_EQ(barBoxesShown(screenSurface), c.boxes);
        EXPECT_EQ(volumeBarStart, c.barStartAfter);
    }
}

} // namespace
