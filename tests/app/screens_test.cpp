// What the modes show and which buttons they take, checked on the frames the
// whole program presents: the overlay pages, the volume bar, the post-game
// hold's commands and the volume a game starts at after demo games.
#include "flow_fixture.h"
#include "gfx/background.h"
#include "gfx/images.h"
#include "gfx/render.h"
#include "scores/highscores.h"
#include "volume_bar.h"

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using enum ModeState;

using Pixels = std::vector<Uint8>;

Pixels grabScreen()
{
    Pixels pixels(320 * 240);
    const auto* screen = static_cast<const Uint8*>(screenSurface->pixels);
    for (int y = 0; y < 240; ++y) std::memcpy(&pixels[y * 320], screen + y * screenSurface->pitch, 320);
    return pixels;
}

void putScreen(const Pixels& pixels)
{
    auto* screen = static_cast<Uint8*>(screenSurface->pixels);
    for (int y = 0; y < 240; ++y) std::memcpy(screen + y * screenSurface->pitch, &pixels[y * 320], 320);
}

std::string firstDifference(const Pixels& actual, const Pixels& expected)
{
    int count = 0;
    std::string first = "none";
    for (size_t i = 0; i < actual.size(); ++i) {
        if (actual[i] == expected[i]) continue;
        if (count++ == 0) first = std::to_string(i % 320) + "," + std::to_string(i / 320);
    }
    return std::to_string(count) + " pixels differ, the first at " + first;
}

// The overlay page as the information pages are laid out: texts with the
// top-left corner of their first character, the title artwork from the
// sheet, the high-score page of the demo game's variant.
void drawPageByTheRules(int32_t page)
{
    switch (page) {
    case 0: {
        SDL_Rect artwork = {0, 447, 156, 62};
        SDL_Rect place = {82, 89, 0, 0};
        SDL_BlitSurface(sheetSurface, &artwork, screenSurface, &place);
        break;
    }
    case 1:
        drawText(screenSurface, "A-GAME A", 72, 60);
        drawText(screenSurface, "B-GAME B", 72, 90);
        drawText(screenSurface, "L-MOVE LEFT", 39, 120);
        drawText(screenSurface, "R-MOVE RIGHT", 28, 150);
        break;
    case 2:
        drawText(screenSurface, "VOLUME-VOLUME", 17, 60);
        if (displayStyle == Colour) {
            drawText(screenSurface, "SELECT-MONO", 45, 105);
        } else {
            drawText(screenSurface, "SELECT-COLOUR", 17, 105);
        }
        drawText(screenSurface, "X-HIDE MENU", 45, 150);
        break;
    case 3: drawHighScorePage(); break;
    default: break;
    }
}

TEST_F(FlowTest, EachOverlayPageShowsItsTextsAtTheirPlacesInBothStyles)
{
    // Two rounds of the four pages, mono then colour, then the overlay hidden.
    std::set<std::pair<int, int>> checked; // (style, page); page -1 = hidden
    std::vector<std::string> faults;
    onFrame = [&] {
        const ModeController* mode = activeModeController;
        if (mode == nullptr || mode->state != Attract || volumeBarStart != 0) return;
        // Well inside a page, so the page counter is the page this frame shows.
        const uint32_t intoPage = ticks() - mode->modeTimer;
        if (intoPage < 1000 || intoPage > 4000) return;
        const int page = mode->overlayVisible == 1 ? mode->overlayPage : -1;
        if (!checked.insert({displayStyle, page}).second) return;
        const Pixels shown = grabScreen();
        drawPlayfield(segmentTable);
        drawScore(screenSurface, gameState.score, 146, 16);
        drawPageByTheRules(page);
        const Pixels expected = grabScreen();
        putScreen(shown);
        if (shown != expected) {
            faults.push_back(std::string(displayStyle == Mono ? "mono" : "colour") + " page " + std::to_string(page) +
                             ": " + firstDifference(shown, expected));
        }
    };
    run({press(21000, ButtonSelect), release(21100), press(42000, ButtonX), release(42100), press(44000, ButtonStart)},
        5);
    EXPECT_EQ(checked.size(), 9u);
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

TEST_F(FlowTest, TheVolumeBarShowsTheLevelForASecondAfterEachPress)
{
    // In the colour style; two presses in attract mode, one more in Game A.
    std::vector<std::pair<uint32_t, int>> bars; // tick, boxes shown (-1 none)
    onFrame = [&] { bars.emplace_back(ticks(), barBoxesShown(screenSurface)); };
    run({press(1500, ButtonSelect), release(1550), press(2000, ButtonVolUp), release(2050), press(2500, ButtonVolUp),
         release(2550), press(5000, ButtonA), release(5050), press(6000, ButtonVolDown), release(6050),
         press(6200, ButtonVolDown), release(6250), press(8000, ButtonStart), release(8050), press(8100, ButtonStart)});
    const auto boxesAt = [&bars](uint32_t ms) {
        for (const auto& [at, boxes] : bars) {
            if (at >= ms) return boxes;
        }
        return -2;
    };
    struct Case {
        uint32_t atMs;
        int boxes;
    };
    const Case cases[] = {
        {1999, -1}, {2000, 0}, {2499, 0}, {2500, 1}, {3499, 1},  {3500, -1}, // muted attract mode: 0, then 16
        {5999, -1}, {6000, 1}, {6200, 0}, {7199, 0}, {7200, -1},             // Game A keeps 16, then 0
    };
    for (const Case& c : cases) EXPECT_EQ(boxesAt(c.atMs), c.boxes) << "at " << c.atMs << " ms";
}

// The first frame at or after `from` in the given state, or null.
const FrameTrace* firstIn(const std::vector<FrameTrace>& frames, ModeState state, uint32_t from = 0)
{
    for (const FrameTrace& f : frames) {
        if (f.state == state && f.atMs >= from) return &f;
    }
    return nullptr;
}

class HoldTest : public FlowTest {
  protected:
    static constexpr uint32_t frameMs = 5;

    // Game A, unplayed, is lost; `inHold` then gives the buttons for the
    // hold, from the tick of its first frame. Returns that tick (0 if never
    // reached). Ends once a demo game runs again after the hold.
    uint32_t loseAGameThen(const std::function<std::vector<ButtonChange>(uint32_t)>& inHold)
    {
        uint32_t holdFrom = 0;
        run({press(2000, ButtonA), release(2100)}, frameMs, [&holdFrom, &inHold](const FrameTrace& f) {
            if (holdFrom == 0 && f.state == PostGame) {
                holdFrom = f.atMs;
                scriptButtons(inHold(holdFrom));
            }
            return holdFrom != 0 && f.state == Attract;
        });
        return holdFrom;
    }
};

TEST_F(HoldTest, OnlyAAndBAndStartAreCommandsInThePostGameHold)
{
    // Every other button, one after another, each pressed for 150 ms.
    const uint32_t holdFrom = loseAGameThen([](uint32_t from) {
        std::vector<ButtonChange> buttons;
        uint32_t t = from + 100;
        for (int b = 0; b < buttonCount; ++b) {
            if (b == ButtonA || b == ButtonB || b == ButtonStart) continue;
            buttons.push_back(press(t, b));
            buttons.push_back(release(t + 150));
            t += 300;
        }
        return buttons;
    });
    ASSERT_NE(holdFrom, 0u);
    const auto frames = controllerFrames();
    for (const FrameTrace& f : frames) {
        if (f.atMs >= holdFrom && f.atMs < holdFrom + 10000) {
            ASSERT_EQ(f.state, PostGame) << "at " << f.atMs - holdFrom << " ms into the hold";
        }
    }
    // The hold ran its full ten seconds into a demo of the lost game's variant.
    const FrameTrace* demo = firstIn(frames, Attract, holdFrom);
    ASSERT_NE(demo, nullptr);
    EXPECT_GE(demo->atMs, holdFrom + 10000);
    EXPECT_LE(demo->atMs, holdFrom + 10000 + frameMs);
    EXPECT_EQ(demo->variant, GameA);
}

TEST_F(HoldTest, AOrBOrStartInTheHoldActAtOnce)
{
    struct Case {
        int button;
        ModeState next; // state of the next frame; Leave = the program ends after the hold's frame
    };
    for (const Case& c : {Case{ButtonB, PlayGameB}, Case{ButtonA, PlayGameA}, Case{ButtonStart, Leave}}) {
        SCOPED_TRACE("button " + std::to_string(c.button));
        trace.clear();
        // Start a little later ends the new game at once; pressed again, it ends the run.
        const uint32_t holdFrom = loseAGameThen([&c](uint32_t from) {
            return std::vector<ButtonChange>{press(from + 3000, c.button), release(from + 3100),
                                             press(from + 3300, ButtonStart), release(from + 3350),
                                             press(from + 3400, ButtonStart)};
        });
        ASSERT_NE(holdFrom, 0u);
        const auto frames = controllerFrames();
        // The pass that reads the button still shows the hold's frame.
        const FrameTrace* reading = nullptr;
        const FrameTrace* after = nullptr;
        for (const FrameTrace& f : frames) {
            if (reading == nullptr && f.atMs >= holdFrom + 3000) {
                reading = &f;
            } else if (reading != nullptr && after == nullptr) {
                after = &f;
            }
        }
        ASSERT_NE(reading, nullptr);
        EXPECT_EQ(reading->state, PostGame);
        EXPECT_EQ(reading->atMs, holdFrom + 3000);
        if (c.next == Leave) {
            EXPECT_EQ(after, nullptr) << "Start in the hold leaves after that frame";
        } else {
            ASSERT_NE(after, nullptr);
            EXPECT_EQ(after->state, c.next);
            EXPECT_LE(after->atMs, holdFrom + 3000 + 2 * frameMs);
            EXPECT_EQ(after->score, 0);
        }
        if (HasFailure()) break;
    }
}

} // namespace

namespace {

// A demo game lost on its own takes the autopilot a long while; this one is
// brought to its last beat: a third crash about to be counted, with the
// model and the figures as the rules would have left them.
void bringTheDemoGameToItsThirdMiss()
{
    GameState& g = gameState;
    fallerSlots[fallerSlotCount - 1] = {1, bouncePointOfLane(0), CrashEnding, HighRoute};
    ++g.fallersInPlay;
    g.misses = 2;
    g.missSequence = 1;
    for (const int segment : {crashSegment(0), crashAnimLeftSegment(0), crashAnimRightSegment(0), missMarkerSegment(1),
                              missMarkerSegment(2), missLabelSegment}) {
        segmentTable[segment].lit = 1;
    }
}

TEST_F(FlowTest, AGameAfterADemoGameStartsAtTheRememberedVolume)
{
    // Re-entering attract mode after a lost demo game must not forget the
    // level: the start-up 64, or the 16 the player set in attract mode.
    struct Case {
        std::vector<ButtonChange> beforeTheDemoEnds;
        int32_t level;
    };
    const Case cases[] = {
        {{}, 64},
        {{press(2000, ButtonVolUp), release(2050), press(2300, ButtonVolUp), release(2350)}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        trace.clear();
        bool ending = false;
        bool held = false;
        uint32_t again = 0;
        onFrame = [&] {
            const ModeController* mode = activeModeController;
            if (mode == nullptr || again != 0) return;
            if (!ending && mode->state == Attract && ticks() >= 3000) {
                bringTheDemoGameToItsThirdMiss();
                ending = true;
            }
            held = held || mode->state == PostGame;
            if (held && mode->state == Attract) {
                again = ticks();
                scriptButtons({press(again + 100, ButtonA), release(again + 200), press(again + 1000, ButtonStart),
                               release(again + 1050), press(again + 1100, ButtonStart)});
            }
        };
        run(c.beforeTheDemoEnds, 2);
        ASSERT_NE(again, 0u) << "the demo game did not end";
        EXPECT_EQ(firstFrameAtOrAfter(again)->volumeLevel, 0) << "attract mode is muted again";
        const FrameTrace* game = firstFrameAtOrAfter(again + 100);
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->state, PlayGameA);
        EXPECT_EQ(game->volumeLevel, c.level);
    }
}

} // namespace
