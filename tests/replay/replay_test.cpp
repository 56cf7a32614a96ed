// Every recorded session in tests/replays is played through the whole game on
// the test platform and must show exactly the state written in its file.
// BIGTOP_REPLAY_BLESS=1 rewrites the expected lines from what the game does now.
#include "replay/replay_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> replayFiles()
{
    std::vector<std::string> files;
    const std::filesystem::path folder = std::filesystem::path(BIGTOP_SOURCE_DIR) / "tests" / "replays";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".replay") files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool blessing()
{
    const char* value = std::getenv("BIGTOP_REPLAY_BLESS");
    return value != nullptr && value[0] == '1';
}

// The first field of two state lines that differs, for a readable failure.
std::string firstDifference(const std::string& expected, const std::string& actual)
{
    std::istringstream a(expected);
    std::istringstream b(actual);
    std::string x;
    std::string y;
    while (true) {
        const bool moreA = static_cast<bool>(a >> x);
        const bool moreB = static_cast<bool>(b >> y);
        if (!moreA && !moreB) return "(none)";
        if (!moreA || !moreB || x != y)
            return "expected " + (moreA ? x : "nothing") + ", saw " + (moreB ? y : "nothing");
    }
}

class Replay : public testing::TestWithParam<std::string> {};

TEST_P(Replay, ShowsTheRecordedStateAtEveryCheckpoint)
{
    ReplayFile replay;
    std::string error;
    ASSERT_TRUE(loadReplay(GetParam(), replay, error)) << error;
    ASSERT_FALSE(replay.checkpoints.empty()) << GetParam() << " has no checkpoints";
    runReplay(replay);

    // The rules of the game hold whatever was recorded, and the ones this
    // session is meant to show did come up.
    for (const RuleReport& rule : replay.ruleReports) {
        EXPECT_EQ(rule.firstBreach, "") << GetParam() << " breaks the rule '" << rule.name << "': " << rule.statement;
    }
    for (const std::string& name : replay.rules) {
        for (const RuleReport& rule : replay.ruleReports) {
            if (name == rule.name) {
                EXPECT_GT(rule.applied, 0) << GetParam() << " never shows '" << name << "'";
            }
        }
    }
    ASSERT_FALSE(replay.rules.empty()) << GetParam() << " names no rules to exercise";

    if (blessing()) {
        ASSERT_TRUE(blessReplay(replay, error)) << error;
        GTEST_SKIP() << "rewrote the expected states of " << GetParam();
    }
    int mismatches = 0;
    for (const ReplayCheckpoint& point : replay.checkpoints) {
        ASSERT_FALSE(point.expected.empty())
            << GetParam() << ":" << point.line + 1 << ": no expected state; run with BIGTOP_REPLAY_BLESS=1 to write it";
        if (point.expected == point.actual) continue;
        // The first drift explains the rest; the count says how far it spread.
        if (++mismatches == 1) {
            ADD_FAILURE() << GetParam() << ":" << point.line + 1 << ": "
                          << firstDifference(point.expected, point.actual) << "\n  expected: " << point.expected
                          << "\n  saw:      " << (point.actual.empty() ? "(never reached)" : point.actual);
        }
    }
    EXPECT_EQ(mismatches, 0) << "checkpoints that differ in " << GetParam();
}

std::string testName(const testing::TestParamInfo<std::string>& info)
{
    std::string name = std::filesystem::path(info.param).stem().string();
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, Replay, testing::ValuesIn(replayFiles()), testName);

// The runner itself must notice a drift of a single step: the same buttons
// pressed one frame later give a different state at a later checkpoint.
TEST(ReplayRunner, AButtonChangeOneFrameLaterIsNoticed)
{
    const std::vector<std::string> files = replayFiles();
    ASSERT_FALSE(files.empty());
    ReplayFile replay;
    std::string error;
    const auto game = std::find_if(files.begin(), files.end(),
                                   [](const std::string& f) { return f.find("game-a") != std::string::npos; });
    ASSERT_NE(game, files.end());
    ASSERT_TRUE(loadReplay(*game, replay, error)) << error;
    ASSERT_GE(replay.buttons.size(), 3u);
    // The press that starts the game, moved later by one frame.
    for (ButtonChange& change : replay.buttons) {
        if (change.held == buttonBit(ButtonA)) {
            change.atMs += replay.settings.frameMs;
            break;
        }
    }
    runReplay(replay);
    bool differs = false;
    for (const ReplayCheckpoint& point : replay.checkpoints) differs = differs || point.expected != point.actual;
    EXPECT_TRUE(differs);
}

TEST(ReplayRunner, ButtonsReadByNameAndAsHex)
{
    ButtonSet held = 0;
    ASSERT_TRUE(parseButtons("A+LEFT", held));
    EXPECT_EQ(held, buttonBit(ButtonA) | buttonBit(ButtonLeft));
    EXPECT_EQ(buttonNames(held), "LEFT+A");
    ASSERT_TRUE(parseButtons("0x2100", held));
    EXPECT_EQ(held, buttonBit(ButtonStart) | buttonBit(ButtonB));
    ASSERT_TRUE(parseButtons("-", held));
    EXPECT_EQ(held, 0u);
    EXPECT_FALSE(parseButtons("A+JUMP", held));
    EXPECT_FALSE(parseButtons("0x80000", held));
}

} // namespace
