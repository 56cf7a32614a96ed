/*
 * Checks what drawHighScorePage puts on screen by comparing a checksum of the screen with that of
 * a screen drawn by hand, with drawText, from the expected title and rows. The fixture opens the
 * scripted platform's screen and a block font in which each glyph is a solid block of its own
 * colour, so different texts give different checksums. Tests fill highScores directly and set
 * gameState.variant to choose which half of the table is shown. TearDown puts the variant back to
 * GameA because gameState outlives each test.
 */
#include "gfx/images.h"
#include "gfx/render.h"
#include "platform/platform_script.h"
#include "rules/playfield.h"
#include "scores/highscores.h"
#include "tests/scores/block_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

struct PlacedText {
    std::string text;
    int x;
    int y;
};

class HighScorePage : public testing::Test {
  protected:
    void SetUp() override
    {
        // Resets the scripted platform first, so nothing from an earlier test is left when media
        // and screen open.
        scriptReset();
        startMedia();
        ASSERT_NE(openScreen(), nullptr);
        // Every glyph a solid block of its own colour, so an empty cell, a
        // blank and a letter all look different.
        fontSurface = createBlockFont();
        ASSERT_NE(fontSurface, nullptr);
    }
    void TearDown() override
    {
        SDL_FreeSurface(fontSurface);
        fontSurface = nullptr;
        gameState.variant = GameA;
    }

    // Blacks out the whole screen so a checksum depends only on what is drawn afterwards.
    static void clearScreen() { SDL_FillRect(screenSurface, nullptr, SDL_MapRGB(screenSurface->format, 0, 0, 0)); }

    static uint32_t drawnPage()
    {
        clearScreen();
        drawHighScorePage();
        return scriptChecksum(screenSurface);
    }

    // The page must be exactly the title and these five rows of texts.
    static uint32_t drawnTexts(const std::vector<std::string>& names, const std::vector<std::string>& scores)
    {
        clearScreen();
        // Title at (39, 30); row r sits at y = 70 + 30r, so the fifth row is at y = 190, with
        // names at x = 39 and scores at x = 189. With empty vectors only the title is drawn.
        drawText(screenSurface, "HIGH SCORES", 39, 30);
        for (size_t row = 0; row < names.size(); ++row) {
            const int y = 70 + 30 * static_cast<int>(row);
            drawText(screenSurface, names[row].c_str(), 39, y);
            drawText(screenSurface, scores[row].c_str(), 189, y);
        }
        return scriptChecksum(screenSurface);
    }

    // A three-letter literal is four bytes with its NUL, so all four name bytes are set.
    static void setEntry(int index, const char (&name)[4], int32_t score)
    {
        std::memcpy(highScores[index].name, name, 4);
        highScores[index].score = score;
    }
};

TEST_F(HighScorePage, ShowsTheHalfOfTheCurrentVariant)
{
    std::memcpy(highScores, defaultHighScores, sizeof highScores);
    // Index 5 is the first row of the second half; changing only it tells the two halves apart.
    std::memcpy(highScores[5].name, "BBB", 4);
    highScores[5].score = 900;

    const uint32_t blank = drawnTexts({}, {});
    gameState.variant = GameA;
    const uint32_t gameA = drawnPage();
    EXPECT_NE(gameA, blank);
    EXPECT_EQ(gameA, drawnTexts({"KUV", "DZO", "WEP", "MYT", " QN"}, {" 500", " 400", " 300", " 200", " 100"}));

    const uint32_t gameB = drawnTexts({"BBB", "DZO", "WEP", "MYT", " QN"}, {" 900", " 400", " 300", " 200", " 100"});
    // Any variant value other than GameA, including values such as 255, shows the second half.
    for (GameVariant variant : {GameVariant{0}, GameVariant{2}, GameVariant{255}}) {
        gameState.variant = variant;
        EXPECT_EQ(drawnPage(), gameB) << int(variant);
    }
}

TEST_F(HighScorePage, ScoresTakeAtLeastFourPlacesRightAligned)
{
    gameState.variant = GameA;
    // The lowest int32_t is written as -2147483647 - 1 because 2147483648 does not fit in an int
    // literal.
    const int32_t scores[5] = {12345, 500, 0, -5, -2147483647 - 1};
    for (int i = 0; i < 5; ++i) setEntry(i, "ABC", scores[i]);
    EXPECT_EQ(drawnPage(),
              drawnTexts({"ABC", "ABC", "ABC", "ABC", "ABC"}, {"12345", " 500", "   0", "  -5", "-2147483648"}));
}

TEST_F(HighScorePage, AnEmptyTableShowsEmptyNamesAndZeros)
{
    std::memset(highScores, 0, sizeof highScores);
    for (GameVariant variant : {GameA, GameB}) {
        gameState.variant = variant;
        EXPECT_EQ(drawnPage(), drawnTexts({"", "", "", "", ""}, {"   0", "   0", "   0", "   0", "   0"}));
    }
}

TEST_F(HighScorePage, ANameIsDrawnOnlyFromItsOwnFieldAndOnlyWithGlyphs)
{
    gameState.variant = GameB;
    // Four letters and no NUL, followed by a score whose bytes read "EEEE".
    setEntry(5, "ABC", 0x45454545);
    highScores[5].name[3] = 'D';
    setEntry(6, "a~\x01", 1); // lower case, tilde, control byte
    // The literal is split because "\x7fC" would read C as a further hex digit.
    setEntry(7,
             "A\x7f"
             "C",
             2);
    setEntry(8, "Q\0X", 3); // stops at the first NUL
    setEntry(9, "\xff[Z", 4);
    EXPECT_EQ(drawnPage(),
              drawnTexts({"ABCD", "   ", "A C", "Q", "  Z"}, {"1162167621", "   1", "   2", "   3", "   4"}));
    // The cell after a three-letter name stays empty: nothing of the score is read as a name.
    clearScreen();
    drawHighScorePage();
    // The test takes cells as 22 pixels apart, so x = 39 + 66 is the fourth cell; the first row,
    // entry 5, has D there.
    EXPECT_EQ(cellColourAt(39 + 22 * 3, 70), blockColourOf('D'));
    EXPECT_EQ(cellColourAt(39 + 22 * 3, 100), 0);
    // Entry 7's second cell holds the blank glyph: the 0x7f byte is drawn as a space, not skipped.
    EXPECT_EQ(cellColourAt(39 + 22 * 1, 130), blockColourOf(' '));
}

} // namespace
