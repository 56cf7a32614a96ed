/*
 * Tests enterHighScore, which decides whether a score earns a row in the current variant's half of
 * the high-score table and inserts it there. The player then edits three letters with scripted
 * buttons, one frame a millisecond, and the table is saved to score.dat. The Entry fixture starts
 * the scripted clock at base, opens the screen and joystick, and loads startTable into the global
 * highScores. It also installs the block font, so a screen pixel tells which character was drawn.
 * scriptOnFrame callbacks inspect the table or the screen during the entry. ScratchDir gives each
 * test, or each looped case, its own file directory.
 */
#include "common/score_io.h"
#include "gfx/background.h"
#include "gfx/images.h"
#include "gfx/render.h"
#include "platform/platform_script.h"
#include "rules/playfield.h"
#include "scores/entry.h"
#include "scores/highscores.h"
#include "scores/scorefile.h"
#include "tests/scores/block_font.h"
#include "tests/scores/score_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Failure messages show an entry's result by its number.
inline void PrintTo(EntryResult result, std::ostream* out) { *out << static_cast<int>(result); }

namespace {

using enum EntryResult;

// The entry starts at an odd time so nothing hinges on a clock at zero.
constexpr uint32_t base = 10000;

// Single-button masks; they are combined with | where several buttons are held together.
constexpr ButtonSet up = buttonBit(ButtonUp);
constexpr ButtonSet down = buttonBit(ButtonDown);
constexpr ButtonSet left = buttonBit(ButtonLeft);
constexpr ButtonSet right = buttonBit(ButtonRight);
constexpr ButtonSet b = buttonBit(ButtonB);
constexpr ButtonSet start = buttonBit(ButtonStart);
constexpr ButtonSet a = buttonBit(ButtonA);

// Rows 0 to 4 are Game A's and rows 5 to 9 Game B's, each running from the highest score down.
const HighScoreTable startTable = {
    {"AKE", 500}, {"BOB", 400}, {"CID", 300}, {"DAN", 200}, {"EVE", 100},
    {"FAY", 500}, {"GUS", 400}, {"HAL", 300}, {"IDA", 200}, {"JOE", 100},
};

class Entry : public testing::Test {
  protected:
    void SetUp() override
    {
        ScriptSettings settings;
        settings.startMs = base;
        scriptReset(settings);
        startMedia();
        ASSERT_NE(openScreen(), nullptr);
        openJoystick();
        fontSurface = createBlockFont();
        std::memcpy(highScores, startTable, sizeof highScores);
        gameState.variant = GameA;
    }
    // The quit handler is cleared so the one installed by the quit test does not outlast it.
    void TearDown() override
    {
        SDL_FreeSurface(fontSurface);
        fontSurface = nullptr;
        setQuitHandler(nullptr);
    }

    // Button changes at times relative to the start of the entry.
    static void script(std::vector<ButtonChange> changes)
    {
        // Scripts are written relative to the start of the entry and shifted to the absolute clock
        // here.
        for (ButtonChange& change : changes) change.atMs += base;
        scriptButtons(std::move(changes));
    }

    ScratchDir dir;
};

// strnlen with a limit of 4 stops at the end of the name field even if it holds no terminator.
std::string nameOf(int index) { return std::string(highScores[index].name, strnlen(highScores[index].name, 4)); }

// ---- Qualification and insertion ----

struct Placement {
    GameVariant variant;
    int32_t score;
    EntryResult result;
    int place; // absolute index of the new entry; -1 when nothing changes
};

// A score equal to the variant's lowest (100) does not qualify, and neither does a negative one.
// Example: Game A 400 goes to row 2, below the existing 400; Game B 200 goes to row 9, below IDA's
// 200.
TEST_F(Entry, QualifyingScoresGoInBelowEqualOnesAndTheLastEntryDropsOut)
{
    const Placement placements[] = {
        {GameA, 100, NoPlace, -1}, {GameA, 101, Entered, 4},  {GameA, 400, Entered, 2}, {GameA, 600, Entered, 0},
        {GameA, -7, NoPlace, -1},  {GameB, 100, NoPlace, -1}, {GameB, 101, Entered, 9}, {GameB, 400, Entered, 7},
        {GameB, 600, Entered, 5},  {GameB, 200, Entered, 9},
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(testing::Message() << "variant " << int(p.variant) << ", score " << p.score);
        ScratchDir scoreDir;
        // The fixture's SetUp runs once per test, so each case rebuilds the platform itself.
        scriptReset({.startMs = base});
        startMedia();
        openScreen();
        openJoystick();
        std::memcpy(highScores, startTable, sizeof highScores);
        gameState.variant = p.variant;
        // B pressed at once accepts the default name AAA.
        script({{0, b}, {3, 0}});

        EXPECT_EQ(enterHighScore(p.score), p.result);

        HighScoreTable expected;
        std::memcpy(expected, startTable, sizeof expected);
        if (p.place >= 0) {
            const int last = p.variant == GameA ? 4 : 9;
            // Rows from the new place down shift one lower, and the variant's last row drops out.
            // Example: Game A place 2 copies row 3 into 4 and row 2 into 3.
            for (int i = last; i > p.place; --i) expected[i] = expected[i - 1];
            expected[p.place] = {"AAA", p.score};
        }
        EXPECT_EQ(tableBytes(), fileBytesOf(expected));
        if (p.place >= 0) {
            EXPECT_EQ(readFile("score.dat"), fileBytesOf(expected)) << "saved";
            // An entered score draws exactly one frame before B is read.
            EXPECT_EQ(scriptFrameCount(), 1u);
        } else {
            EXPECT_TRUE(directoryNames().empty()) << "nothing written";
            EXPECT_EQ(scriptFrameCount(), 0u) << "nothing drawn";
        }
    }
}

// ---- The letters and the cursor ----

TEST_F(Entry, UpRunsThroughAllSymbolsBackToTheBlankAndDownRetracesThem)
{
    // Each press is held for two frames and released for two: it must act once.
    std::vector<ButtonChange> presses;
    // Each press takes 4 ms: 2 held and 2 released.
    uint32_t t = 0;
    auto press = [&](ButtonSet button, int times) {
        for (int i = 0; i < times; ++i, t += 4) {
            presses.push_back({t, button});
            presses.push_back({t + 2, 0});
        }
    };
    // Down steps backwards through the symbol cycle. From A, 11 presses pass 9 to 0 and land on
    // the blank, which sits between Z and 0.
    press(down, 11); // A to the blank
    press(up, 37);
    press(down, 37);
    press(b, 1);
    script(presses);

    // Records each change of the first letter, to check the order of the cycle.
    std::string seen = "A";
    scriptOnFrame([&] {
        const char letter = highScores[0].name[0];
        if (letter != seen.back()) seen.push_back(letter);
    });
    EXPECT_EQ(enterHighScore(600), Entered);
    EXPECT_EQ(seen, "A"
                    "9876543210 "
                    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ "
                    "ZYXWVUTSRQPONMLKJIHGFEDCBA9876543210 ");
    // The walk ends on the blank, and the other two letters stay A.
    EXPECT_EQ(nameOf(0), " AA");
    EXPECT_EQ(readFile("score.dat"), tableBytes());
}

struct ButtonScript {
    const char* label;
    std::vector<ButtonChange> changes;
    const char* name;     // the initials saved
    // returnsAt is the time B is released. No frame is drawn between reading B and its release.
    uint32_t lastFrameAt; // the frame in which B was read
    uint32_t returnsAt;
};

TEST_F(Entry, EachPressActsOnceAndBEndsOnlyAloneAndAfterRelease)
{
    const ButtonScript scripts[] = {
        {"a held up acts once", {{0, up}, {50, 0}, {60, b}, {62, 0}}, "BAA", 60, 62},
        {"up pressed again acts again", {{0, up}, {10, 0}, {20, up}, {30, 0}, {40, b}, {41, 0}}, "CAA", 40, 41},
        {"down joining a held up adds nothing", {{0, up}, {10, up | down}, {50, 0}, {60, b}, {61, 0}}, "BAA", 60, 61},
        {"a direction still held at the start acts in the first frame",
         {{0, right}, {1, 0}, {5, up}, {6, 0}, {10, b}, {11, 0}},
         "ABA",
         10,
         11},
        {"left at the first letter and right at the last do nothing",
         {{0, left},
          {2, 0},
          {4, up},
          {6, 0},
          {8, right},
          {10, 0},
          {12, right},
          {14, 0},
          {16, right},
          {18, 0},
          {20, up},
          {22, 0},
          {24, b},
          {25, 0}},
         "BAB",
         24,
         25},
        {"start, A and B together with start are ignored",
         {{0, start}, {5, a}, {10, start | b}, {30, b}, {31, 0}},
         "AAA",
         30,
         31},
        {"B with up held waits until up is let go", {{0, up}, {10, up | b}, {50, b}, {60, 0}}, "BAA", 50, 60},
        {"B in the first frame saves AAA", {{0, b}, {30, 0}}, "AAA", 0, 30},
        {"B released in the same frame it is read", {{0, b}, {1, 0}}, "AAA", 0, 1},
    };
    for (const ButtonScript& s : scripts) {
        SCOPED_TRACE(s.label);
        ScratchDir scoreDir;
        scriptReset({.startMs = base});
        startMedia();
        openScreen();
        openJoystick();
        std::memcpy(highScores, startTable, sizeof highScores);
        script(s.changes);

        EXPECT_EQ(enterHighScore(600), Entered);
        EXPECT_EQ(nameOf(0), s.name);
        ASSERT_FALSE(scriptFrames().empty());
        // The last frame drawn is the one that read B, even when B is held long after.
        EXPECT_EQ(scriptFrames().back().atMs, base + s.lastFrameAt);
        // The entry returns at the moment B is released.
        EXPECT_EQ(ticks(), base + s.returnsAt);
        EXPECT_EQ(readFile("score.dat"), tableBytes());
    }
}

TEST_F(Entry, TheLetterUnderTheCursorBlinksEvery200ms)
{
    // Cursor moves in the frame at 500; B ends the entry at 1000.
    script({{500, right}, {501, 0}, {1000, b}, {1001, 0}});
    gameState.variant = GameB;
    // A score of 400 goes in as row 7, the third of Game B's rows, so it is drawn 2 × 30 pixels
    // below row 0's line.
    const int y = 70 + 30 * 2; // 400 goes in as Game B's third row
    int frames = 0;
    scriptOnFrame([&] {
        const uint32_t t = ticks() - base;
        // The letter under the cursor is hidden during odd 200 ms periods, for example from 200 to
        // 399 ms.
        const bool shown = (t / 200) % 2 == 0;
        const int cursor = t <= 500 ? 0 : 1; // the frame that reads right still blinks the first letter
        for (int cell = 0; cell < 3; ++cell) {
            const int expected = (cell == cursor && !shown) ? blockColourOf(' ') : blockColourOf('A');
            ASSERT_EQ(cellColourAt(39 + 22 * cell, y), expected) << "at " << t << " ms, cell " << cell;
        }
        ++frames;
    });
    EXPECT_EQ(enterHighScore(400), Entered);
    // One frame for each millisecond from 0 to 1000 inclusive.
    EXPECT_EQ(frames, 1001);
    EXPECT_EQ(nameOf(7), "AAA");
}

// ---- Saving ----

std::optional<std::string> fileAtQuit;

// Quit handler for the test below. It saves the scores the way a quit would, then keeps the file's
// contents as they were at that moment.
void quitMidEntry()
{
    saveEarnedScoreOnQuit();
    fileAtQuit = readFile("score.dat");
}

// The quit at 25 ms comes after up at 0 (B), right at 10 (cursor on the second letter) and up at
// 20 (B). So the file at quit holds BBA in row 0, and B at 40 saves the same table.
TEST_F(Entry, AQuitDuringTheEntrySavesTheLettersAsTheyStand)
{
    // Nothing is open yet: nothing is written.
    saveEarnedScoreOnQuit();
    EXPECT_TRUE(directoryNames().empty());

    fileAtQuit.reset();
    setQuitHandler(quitMidEntry);
    scriptQuitRequestAt(base + 25);
    script({{0, up}, {5, 0}, {10, right}, {15, 0}, {20, up}, {22, 0}, {40, b}, {41, 0}});
    EXPECT_EQ(enterHighScore(600), Entered);
    ASSERT_TRUE(fileAtQuit.has_value());
    HighScoreTable expected;
    std::memcpy(expected, startTable, sizeof expected);
    for (int i = 4; i > 0; --i) expected[i] = expected[i - 1];
    expected[0] = {"BBA", 600};
    EXPECT_EQ(*fileAtQuit, fileBytesOf(expected));
    EXPECT_EQ(readFile("score.dat"), fileBytesOf(expected));

    // Once the entry is over, a quit leaves the file alone.
    highScores[0].score = 1;
    saveEarnedScoreOnQuit();
    EXPECT_EQ(readFile("score.dat"), fileBytesOf(expected));
}

// Stands in for the score file's write call and always fails, as if the disk were full.
ssize_t failingWrite(int, const void*, size_t)
{
    errno = ENOSPC;
    return -1;
}

// When the save fails, a message goes to stderr and the file keeps its old bytes. The entry still
// returns Entered, with AAA 101 in row 4 in memory.
TEST_F(Entry, AFailedSaveStillEndsTheEntryWithTheTableInMemory)
{
    writeFile("score.dat", fileBytesOf(startTable));
    loadHighScores(); // as start-up does: a save takes in what others saved since
    scoreWriteStandIn = failingWrite;
    script({{0, b}, {1, 0}});
    testing::internal::CaptureStderr();
    EXPECT_EQ(enterHighScore(101), Entered);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(readFile("score.dat"), fileBytesOf(startTable));
    EXPECT_EQ(nameOf(4), "AAA");
    EXPECT_EQ(highScores[4].score, 101);
}

} // namespace

namespace {

// The real font's space cell is clear: while the cursor blinks off, the
// letter's cell must show only what lies beneath the page.
TEST_F(Entry, TheBlinkingLetterDisappearsWithTheRealFont)
{
    // Swaps the block font for the real font and builds the real background from the sheet, so the
    // test can compare actual pixels.
    SDL_FreeSurface(fontSurface);
    fontSurface = createFontSurface();
    sheetSurface = createSheetSurface();
    ASSERT_NE(sheetSurface, nullptr);
    monoBackground = SDL_ConvertSurface(sheetSurface, sheetSurface->format, 0);
    colourBackground = SDL_ConvertSurface(sheetSurface, sheetSurface->format, 0);
    buildBackground(segmentTable);
    script({{300, b}, {301, 0}});
    std::vector<Uint8> cellShown, cellBlinkedOff, cellBeneath;
    const auto cellAt = [](int x, int y) {
        std::vector<Uint8> cell;
        const auto* pixels = static_cast<const Uint8*>(screenSurface->pixels);
        for (int row = y; row < y + 27; ++row) {
            for (int col = x; col < x + 21; ++col) cell.push_back(pixels[row * screenSurface->pitch + col]);
        }
        return cell;
    };
    scriptOnFrame([&] {
        const uint32_t t = ticks() - base;
        // At 100 ms the letter is shown, and at 250 ms it is blinked off. Redrawing the playfield
        // at 250 ms shows what lies beneath the cell.
        if (t == 100) cellShown = cellAt(39, 70);
        if (t == 250) {
            cellBlinkedOff = cellAt(39, 70);
            drawPlayfield(segmentTable);
            cellBeneath = cellAt(39, 70);
        }
    });
    EXPECT_EQ(enterHighScore(600), Entered);
    ASSERT_FALSE(cellBeneath.empty());
    EXPECT_EQ(cellBlinkedOff, cellBeneath);
    EXPECT_NE(cellShown, cellBeneath);
    // Frees the surfaces and nulls them so later tests do not find them.
    for (SDL_Surface** surface : {&sheetSurface, &monoBackground, &colourBackground}) {
        SDL_FreeSurface(*surface);
        *surface = nullptr;
    }
}

} // namespace
