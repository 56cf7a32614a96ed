// A quit from the window system (window closed, SIGINT, SIGTERM) at any
// moment between the end of a player's game and the close of its initials
// entry keeps the score it earned.
#include "flow_fixture.h"
#include "recording/keeper.h"
#include "scores/highscores.h"
#include "tests/scores/score_files.h"

#include <cstdio>
#include <cstring>

namespace {

using enum ModeState;

// Game B's half all zeros: any score earns the top place there.
void writeTableWithAnEmptyGameBHalf(HighScoreTable& table)
{
    std::memcpy(table, defaultHighScores, sizeof table);
    for (int i = 5; i < highScoreCount; ++i) table[i] = {"ZZZ", 0};
    writeFile("score.dat", fileBytesOf(table));
}

enum class From : uint8_t {
    GameStart, // the first frame of the player's game
    GameOver   // the frame in which the third miss ended it
};

struct QuitCase {
    const char* label;
    From from;
    uint32_t afterMs;
    bool qualifies;
    bool saved;
};

TEST_F(FlowTest, AQuitFromTheEndOfAGameUntilTheEntryClosesKeepsTheScore)
{
    // Nobody plays Game B: fallers are caught in lane 0 and crash further on.
    // With 8 ms frames the three game-over alarms sound 8, 516 and 1024 ms
    // after the last frame of play is shown, and the entry's first frame is
    // shown at 1532 ms.
    constexpr uint32_t frameMs = 8;
    const QuitCase cases[] = {
        {"in play", From::GameStart, 100, true, false},
        {"right after the last frame of play", From::GameOver, 0, true, true},
        {"in the first alarm's pause", From::GameOver, 300, true, true},
        {"in the second alarm's pause", From::GameOver, 800, true, true},
        {"in the third alarm's pause", From::GameOver, 1300, true, true},
        {"in the first frame of the entry", From::GameOver, 1540, true, true},
        {"seconds into the entry", From::GameOver, 5000, true, true},
        {"in the alarms of a score that earns no place", From::GameOver, 300, false, false},
    };
    for (const QuitCase& c : cases) {
        SCOPED_TRACE(c.label);
        trace.clear();
        std::remove(bestGameFileName(GameB));
        HighScoreTable table;
        if (c.qualifies) {
            writeTableWithAnEmptyGameBHalf(table);
        } else {
            std::memcpy(table, defaultHighScores, sizeof table);
            writeFile("score.dat", fileBytesOf(table));
        }
        uint32_t quitAt = 0;
        int32_t finalScore = -1;
        run({press(2000, ButtonB), release(2100)}, frameMs, [&](const FrameTrace& f) {
            const bool inGame = f.state == PlayGameB;
            if (quitAt == 0 && inGame && (c.from == From::GameStart || f.misses == 3)) {
                quitAt = f.atMs + c.afterMs;
                scriptQuitRequestAt(quitAt);
            }
            if (inGame) finalScore = f.score;
            return false;
        });
        ASSERT_NE(quitAt, 0u);
        EXPECT_GE(endedAt, quitAt);
        EXPECT_LE(endedAt, quitAt + 500 + frameMs); // a quit waits at most for the pause it falls in
        if (c.saved) {
            ASSERT_GT(finalScore, 0);
            for (int i = highScoreCount - 1; i > 5; --i) table[i] = table[i - 1];
            table[5] = {"AAA", finalScore};
        }
        EXPECT_EQ(readFile("score.dat"), fileBytesOf(table));
        // The game is kept once it is over, alarms and all (1532 ms after the
        // last frame of play); a quit before that leaves no half a game.
        const bool keptBeforeQuit = c.from == From::GameOver && c.afterMs >= 1532;
        const std::vector<std::string> names = keptBeforeQuit ? std::vector<std::string>{"best-game-b.txt", "score.dat"}
                                                              : std::vector<std::string>{"score.dat"};
        EXPECT_EQ(directoryNames(), names);
    }
}

} // namespace
