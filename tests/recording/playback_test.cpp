// A player's game is kept, played again with the very frames it showed, and
// an edited recording is refused with the check it fails; the best game of
// each variant is kept beside score.dat and nothing else is touched.
#include "common/scratch_dir.h"
#include "played_game.h"
#include "recording/keeper.h"
#include "recording/recorder.h"
#include "recording_edits.h"
#include "scores/highscores.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace {

// Reads the whole file as raw bytes, so a byte-for-byte comparison of the score file before and
// after can see any rewrite; a file that cannot be opened reads as an empty string.
std::string fileText(const char* name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names in the current directory, dot-files included; a set, so two listings compare equal
// whatever order the directory gives them in, which is how the tests prove that nothing was added
// or left behind.
std::set<std::string> namesHere()
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) names.insert(entry.path().filename());
    return names;
}

// The name becomes the suffix of each instantiated test, so a failure names the kind of game that
// failed.
struct PlanCase {
    const char* name;
    GamePlan plan;
};

class KeptGame : public testing::TestWithParam<PlanCase> {
  protected:
    ScratchDir scratch;
};

// Plays one whole game by its plan, then replays the kept recording and requires the same score,
// the same per-frame values and the same summary line.
TEST_P(KeptGame, IsVerifiedShowingTheFramesItShowedWhenPlayed)
{
    const GamePlan& plan = GetParam().plan;
    const PlayedGame played = playOneGame(plan);
    ASSERT_TRUE(played.kept) << played.fileText;
    const Recording& r = played.recording;
    EXPECT_EQ(r.variant, plan.variant);
    EXPECT_EQ(r.score, played.score);
    // One rest is recorded for each frame the game showed, so the two counts must agree.
    EXPECT_EQ(r.rests, played.gameFrames.size());
    // On the desktop's kind of clock a rest ends where the game's word put it
    // unless input woke it: in a game nobody touched, only the frame woken by
    // the starting A's release stays where its rest began.
    if (plan.restUntilDue && plan.holdClock && !plan.catchFallers) {
        const std::vector<InputEvent> events = inputEvents(r);
        EXPECT_EQ(
            std::count_if(events.begin(), events.end(),
                          [](const InputEvent& e) { return e.kind == InputKind::Rest && e.end != RestEnd::Foretold; }),
            1);
    }
    // Filled by the replay with one value per frame, to be compared in order with the values
    // recorded while the game was played.
    std::vector<uint32_t> frames;
    const PlaybackVerdict verdict = checkRecording(r, &frames);
    EXPECT_TRUE(verdict.genuine) << verdict.reason;
    EXPECT_EQ(verdict.score, played.score);
    EXPECT_EQ(frames, played.gameFrames);
    // Whole seconds only, milliseconds dropped: playedMs 612345 gives s = 612 and "10:12"; 65
    // seconds would give "1:05", because seconds below ten get a leading zero.
    const uint32_t s = r.playedMs / 1000;
    const std::string line = "verified: " + withThousands(played.score) + " in Game " +
                             (plan.variant == GameA ? "A" : "B") + ", " + std::to_string(s / 60) + ":" +
                             (s % 60 < 10 ? "0" : "") + std::to_string(s % 60) + " played";
    EXPECT_EQ(verdictLine(r, verdict), line);
}

// holdClock always follows restUntilDue, so a plan cannot hold the clock without resting until
// due; the defaults are what the plain cases below rely on, e.g. GameALostByMisses passes only its
// variant and false.
GamePlan planOf(GameVariant variant, bool catchFallers, uint32_t endAfterMs = 0, int32_t endAtScore = 0,
                int32_t missesFirst = 0, bool restUntilDue = true, bool colour = false)
{
    GamePlan plan;
    plan.holdClock = restUntilDue;
    plan.colour = colour;
    plan.variant = variant;
    plan.catchFallers = catchFallers;
    plan.endByStartAfterMs = endAfterMs;
    plan.endAtScore = endAtScore;
    plan.missesBeforePlaying = missesFirst;
    plan.restUntilDue = restUntilDue;
    return plan;
}

// The lambda names each instance after its case, giving test names ending in "/GameALostByMisses"
// and the like instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Games, KeptGame,
                         testing::Values(PlanCase{"GameALostByMisses", planOf(GameA, false)},
                                         PlanCase{"GameBCaughtThenEndedByStart", planOf(GameB, true, 40000)},
                                         PlanCase{"GameAThroughTheBonusFlash", planOf(GameA, true, 0, 205, 1)},
                                         // Frames every 5 ms on an unheld clock, never on the game's
                                         // word: every rest is written out with its offset.
                                         PlanCase{"GameBOnAClockOfItsOwn", planOf(GameB, true, 20000, 0, 0, false)},
                                         PlanCase{"GameAInColour", planOf(GameA, true, 15000, 0, 0, true, true)}),
                         [](const testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

// The game is played once for the whole suite and shared through the static member; each test
// still gets its own ScratchDir member for its run.
class EditedRecording : public testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        // A ScratchDir of its own, destroyed when SetUpTestSuite returns, before any test
        // constructs its own.
        ScratchDir scratch;
        played = playOneGame(planOf(GameA, true, 30000));
    }
    static PlayedGame played;
    ScratchDir scratch;
};
// The static member needs this out-of-class definition to exist at all.
PlayedGame EditedRecording::played;

TEST_F(EditedRecording, IsRefusedNamingTheCheckItFails)
{
    ASSERT_TRUE(played.kept);
    const Recording original = played.recording;
    ASSERT_TRUE(checkRecording(original).genuine);
    const std::vector<ButtonSet> readings = buttonReadings(original);
    // The first reading where L or R goes down, and the first release after it; the assertion
    // makes sure a release exists, so moving it one frame later still stays inside the readings.
    const size_t press = firstPress(readings, buttonBit(ButtonR) | buttonBit(ButtonL));
    const size_t release = firstRelease(readings, press);
    ASSERT_LT(release, readings.size());

    // A press moved may cost a catch (the score) or only change the frames;
    // a release moved changes nothing on screen but the readings themselves.
    struct Edit {
        const char* what;
        std::function<void(Recording&)> change;
        std::vector<const char*> says; // any one of these
    };
    // Each edit runs on a fresh copy of the original and lists the messages, any one of which
    // counts as the right reason.
    const std::vector<Edit> edits = {
        {"a press a frame later",
         [&](Recording& r) { setReadings(r, moveChange(readings, press, +1)); },
         {"the score does not add up", "checksum does not match"}},
        {"a press a frame sooner",
         [&](Recording& r) { setReadings(r, moveChange(readings, press, -1)); },
         {"the score does not add up", "checksum does not match"}},
        {"a release a frame later",
         [&](Recording& r) { setReadings(r, moveChange(readings, release, +1)); },
         {"checksum does not match"}},
        {"the score raised by one", [](Recording& r) { ++r.score; }, {"the score does not add up: recorded "}},
        {"the checksum changed", [](Recording& r) { r.checksum ^= 1; }, {"checksum does not match"}},
        {"the time played changed", [](Recording& r) { r.playedMs += 1000; }, {"the time played does not add up"}},
        {"the time played changed within its second",
         [](Recording& r) { r.playedMs = r.playedMs / 1000 * 1000 + (r.playedMs % 1000 == 999 ? 998 : 999); },
         {"the time played does not add up"}},
        {"the tail cut",
         [&](Recording& r) {
             // Drops the last 20 readings, so the replay runs out of input before the game ends.
             std::vector<ButtonSet> cut(readings.begin(), readings.end() - 20);
             setReadings(r, cut);
         },
         {"the input is cut"}},
        {"readings added after the end",
         [&](Recording& r) {
             std::vector<ButtonSet> more = readings;
             // Five readings with no button held, appended after the game's last one.
             more.insert(more.end(), 5, 0);
             setReadings(r, more);
         },
         {"the input goes on after the game ends"}},
        {"a rest ending before it began",
         [](Recording& r) {
             std::vector<InputEvent> events = inputEvents(r);
             // The middle rest, found by its rest number among all the events.
             InputEvent& rest = events[restAt(events, r.rests / 2)];
             rest.end = RestEnd::Elsewhere;
             // An offset of -100000 ms puts the rest's end before its start.
             rest.offset = -100000;
             setInputEvents(r, events);
         },
         {"ticks out of order"}},
        {"a rest ending later",
         [](Recording& r) {
             std::vector<InputEvent> events = inputEvents(r);
             InputEvent& rest = events[restAt(events, r.rests / 2)];
             rest.end = RestEnd::Elsewhere;
             // A shift of a single millisecond is still enough to make the replay disagree.
             rest.offset = 1;
             setInputEvents(r, events);
         },
         {"does not"}},
        {"a woken rest taken as one that ran its course",
         [](Recording& r) {
             std::vector<InputEvent> events = inputEvents(r);
             size_t at = 0;
             // Finds the first rest woken early; the assertion fails the edit if the game had
             // none.
             while (at < events.size() && (events[at].kind != InputKind::Rest || events[at].end != RestEnd::Stayed))
                 ++at;
             ASSERT_LT(at, events.size());
             events[at].end = RestEnd::Foretold;
             setInputEvents(r, events);
         },
         {"does not"}},
        {"a reading where the game shows a frame",
         [](Recording& r) {
             std::vector<InputEvent> events = inputEvents(r);
             const size_t at = restAt(events, r.rests / 2);
             // Keeps the buttons of the reading just before, so only the event's kind changes and
             // the stream stays otherwise plausible.
             events[at] = InputEvent{InputKind::Reading, events[at - 1].held};
             setInputEvents(r, events);
         },
         {"the input is out of step with the game at "}},
        {"a frame where the game reads the buttons",
         [](Recording& r) {
             std::vector<InputEvent> events = inputEvents(r);
             // The event right after the middle rest becomes a rest, so two rests follow each
             // other where the game reads the buttons.
             const size_t at = restAt(events, r.rests / 2) + 1;
             events[at] = InputEvent{InputKind::Rest};
             setInputEvents(r, events);
         },
         {"the input is out of step with the game at "}},
    };
    // Each edited recording goes out through its text and back through parseRecording, which must
    // accept it, so the refusal has to come from checkRecording and not from the parser.
    for (const Edit& edit : edits) {
        Recording r = original;
        edit.change(r);
        // Through its text, as a stranger's file would come.
        Recording read;
        std::string error;
        ASSERT_TRUE(parseRecording(recordingText(r), read, error)) << edit.what << ": " << error;
        const PlaybackVerdict verdict = checkRecording(read);
        EXPECT_FALSE(verdict.genuine) << edit.what;
        bool named = false;
        for (const char* says : edit.says)
            named = named || verdict.reason.rfind(says, 0) == 0 || verdict.reason.find(says) != std::string::npos;
        EXPECT_TRUE(named) << edit.what << ": " << verdict.reason;
        // Whatever the reason, the printed line for a refused recording begins this way.
        EXPECT_EQ(verdictLine(read, verdict).rfind("not verified: ", 0), 0u);
    }
    // A time that is off by less than a second names its milliseconds.
    Recording later = original;
    // Stays inside the same second, so rounding to seconds would hide it: 612345 becomes 612999,
    // and one already ending in 999 becomes 998 so that it always changes.
    later.playedMs = original.playedMs / 1000 * 1000 + (original.playedMs % 1000 == 999 ? 998 : 999);
    const auto clock = [](uint32_t ms) {
        char text[32];
        // Formats m:ss.mmm, e.g. 612999 gives "10:12.999".
        std::snprintf(text, sizeof text, "%u:%02u.%03u", ms / 60000, ms / 1000 % 60, ms % 1000);
        return std::string(text);
    };
    EXPECT_EQ(checkRecording(later).reason, "the time played does not add up: recorded " + clock(later.playedMs) +
                                                ", played " + clock(original.playedMs));
    // The score edit names both figures.
    Recording raised = original;
    ++raised.score;
    EXPECT_EQ(checkRecording(raised).reason, "the score does not add up: recorded " +
                                                 withThousands(original.score + 1) + ", played " +
                                                 withThousands(original.score));
    // Another rules version is refused before anything plays.
    Recording other = original;
    // The version is checked while parsing, so the recording never reaches a replay.
    other.rules = rulesVersion + 1;
    Recording read;
    std::string error;
    EXPECT_FALSE(parseRecording(recordingText(other), read, error));
    EXPECT_EQ(error, "it was played under rules version " + std::to_string(rulesVersion + 1) +
                         ", this game plays version " + std::to_string(rulesVersion));
}

// Changes the stored reads or rests by one without touching the input stream, which a game with no
// presses allows because its readings are implied.
TEST_F(EditedRecording, ItsCountsMustMatchTheGameExactly)
{
    // A game nobody touched: after the start its readings are all implied,
    // so a count can change without its stream.
    const PlayedGame lost = playOneGame(planOf(GameA, false));
    ASSERT_TRUE(lost.kept);
    ASSERT_TRUE(checkRecording(lost.recording).genuine);
    struct Case {
        int reads;
        int rests;
        const char* says;
    };
    for (const Case& c : {Case{-1, 0, "the input is cut"}, Case{+1, 0, "the input goes on after the game ends"},
                          Case{0, -1, "the input is cut"}, Case{0, +1, "the input goes on after the game ends"}}) {
        Recording r = lost.recording;
        // Adding -1 converted to uint32_t wraps around, so 500 + 4294967295 ends up as 499 and the
        // count drops by one.
        r.reads += static_cast<uint32_t>(c.reads);
        r.rests += static_cast<uint32_t>(c.rests);
        const PlaybackVerdict verdict = checkRecording(r);
        EXPECT_FALSE(verdict.genuine);
        // The reason must begin with the expected message, not merely contain it.
        EXPECT_EQ(verdict.reason.rfind(c.says, 0), 0u) << c.reads << " " << c.rests << ": " << verdict.reason;
    }
}

// Checking recordings, genuine or not, must write no files, leave score.dat byte for byte the same
// and leave the loaded high-score table as it was.
TEST_F(EditedRecording, PlayingOneAgainSavesNothingAndLeavesTheTable)
{
    ASSERT_TRUE(played.kept);
    writeUnbeatableTableForTest();
    const std::string table = fileText(scoreFileName);
    loadHighScores();
    HighScoreTable before;
    // A copy of the table as loaded, for comparing every score after the checks.
    std::copy(std::begin(highScores), std::end(highScores), std::begin(before));
    const std::set<std::string> names = namesHere();
    Recording raised = played.recording;
    raised.score = 0; // one that does not add up, too
    // The verdicts are thrown away; only the side effects on disk and on the table matter here.
    for (const Recording& r : {played.recording, raised}) checkRecording(r);
    EXPECT_EQ(namesHere(), names);
    EXPECT_EQ(fileText(scoreFileName), table);
    for (int i = 0; i < highScoreCount; ++i) EXPECT_EQ(highScores[i].score, before[i].score);
}

class BestGame : public testing::Test {
  protected:
    ScratchDir scratch;
    // A minimal recording holding a single reading with nothing held; startTick serves to tell
    // which of two games ended up in the file.
    static Recording game(GameVariant variant, int32_t score, uint32_t start)
    {
        Recording r;
        r.variant = variant;
        r.score = score;
        r.startTick = start;
        r.reads = 1;
        r.input = encodeInput({InputEvent{InputKind::Reading, 0}});
        return r;
    }
    // Reads back the kept file of a variant, failing the test if it does not parse.
    static Recording kept(GameVariant variant)
    {
        Recording r;
        std::string error;
        EXPECT_TRUE(parseRecording(fileText(bestGameFileName(variant)), r, error)) << error;
        return r;
    }
};

TEST_F(BestGame, HighestScoreIsKeptTheLatestOfEquals)
{
    struct Case {
        int32_t keptScore;
        int32_t newScore;
        bool replaced;
    };
    // Lower is refused, equal and higher both replace, and 0 after 0 replaces too, so among equal
    // scores the latest is kept.
    for (const Case& c : {Case{100, 99, false}, Case{100, 100, true}, Case{100, 101, true}, Case{0, 0, true}}) {
        // Each case starts with no kept file, so the first keep must always succeed.
        std::filesystem::remove(bestGameFileName(GameA));
        ASSERT_TRUE(keepIfBest(game(GameA, c.keptScore, 1)));
        EXPECT_EQ(keepIfBest(game(GameA, c.newScore, 2)), c.replaced) << c.keptScore << " then " << c.newScore;
        const Recording now = kept(GameA);
        // A startTick of 2 shows that the second game is the one in the file.
        EXPECT_EQ(now.startTick, c.replaced ? 2u : 1u);
        EXPECT_EQ(now.score, c.replaced ? c.newScore : c.keptScore);
    }
    // Each variant has its own file: a low Game B is kept beside a high Game A.
    ASSERT_TRUE(keepIfBest(game(GameA, 50, 3)));
    ASSERT_TRUE(keepIfBest(game(GameB, 3, 7)));
    EXPECT_EQ(kept(GameB).score, 3);
    EXPECT_EQ(kept(GameA).score, 50);
    EXPECT_EQ(std::string(bestGameFileName(GameA)), "best-game-a.txt");
    EXPECT_EQ(std::string(bestGameFileName(GameB)), "best-game-b.txt");
    // Nothing else is left in the directory: no temporary file, no score.dat.
    EXPECT_EQ(namesHere(), (std::set<std::string>{"best-game-a.txt", "best-game-b.txt"}));
}

TEST_F(BestGame, AnUnreadableKeptFileIsReplacedAndAnythingButAFileLeftAlone)
{
    // A file that does not parse counts as beaten by any game.
    writeFileForTest("best-game-a.txt", "not a recording at all");
    EXPECT_TRUE(keepIfBest(game(GameA, 5, 1)));
    EXPECT_EQ(kept(GameA).score, 5);

    // A directory under the file's name must make keepIfBest fail, say so once and leave the
    // directory as it was.
    std::filesystem::create_directory("best-game-b.txt");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(keepIfBest(game(GameB, 5, 1)));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "bigtop: best-game-b.txt is not a plain file; the best game is not kept there\n");
    EXPECT_TRUE(std::filesystem::is_directory("best-game-b.txt"));
}

TEST_F(BestGame, AKeepLeavesNoTemporaryFileAKilledOneLeftBehind)
{
    // What a keep killed before its rename leaves, for either variant, goes;
    // near misses, score.dat's own and anything but a plain file stay.
    const std::vector<std::string> leftOver = {".best-game-a.txt.AbC123", ".best-game-b.txt.zz09ZZ"};
    // Each differs from a leftover in one way: five or seven characters, no leading dot, another
    // letter for the variant, a hyphen, an x in place of the dot, a trailing dot, or score.dat's
    // own pattern.
    const std::vector<std::string> nearMisses = {".best-game-a.txt.AbC12",  ".best-game-a.txt.AbC1234",
                                                 "best-game-a.txt.AbC123",  ".best-game-c.txt.AbC123",
                                                 ".best-game-a.txt.AbC-23", ".best-game-a.txtxAbC123",
                                                 ".best-game-a.txt.AbC12.", "score.dat.bigtop-save.AbC123"};
    for (const std::string& name : leftOver) writeFileForTest(name.c_str(), "bigtop2.2.A");
    for (const std::string& name : nearMisses) writeFileForTest(name.c_str(), "mine");
    // Names that match the pattern but are a directory or a symlink must survive as well, so only
    // plain files are removed.
    std::filesystem::create_directory(".best-game-a.txt.Dir123");
    std::filesystem::create_symlink("best-game-a.txt", ".best-game-a.txt.Lnk123");
    ASSERT_TRUE(keepIfBest(game(GameA, 5, 1)));
    std::set<std::string> expected(nearMisses.begin(), nearMisses.end());
    expected.insert({"best-game-a.txt", ".best-game-a.txt.Dir123", ".best-game-a.txt.Lnk123"});
    EXPECT_EQ(namesHere(), expected);
}

TEST_F(BestGame, AFailedWriteSaysSoOnceAndKeepsTheOldFile)
{
    ASSERT_TRUE(keepIfBest(game(GameA, 5, 1)));
    const std::string before = fileText("best-game-a.txt");
    // A file-size limit stands for a full disk (and works for root, whom a
    // read-only directory does not stop): room for the message on stderr,
    // not for a recording this long.
    Recording longer = game(GameA, 9, 2);
    // 3000 bytes of input, well past the 1024-byte limit set below.
    longer.input.assign(3000, 0x01);
    struct rlimit old = {};
    getrlimit(RLIMIT_FSIZE, &old);
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG rather than ending the test
    // process.
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = old;
    tiny.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &tiny);
    testing::internal::CaptureStderr();
    const bool keptIt = keepIfBest(longer);
    // The limit and the handler are put back before any assertion runs, so only keepIfBest writes
    // under them.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(keptIt);
    EXPECT_EQ(said, std::string("bigtop: the best game was not kept in best-game-a.txt: cannot write it: ") +
                        std::strerror(EFBIG) + "\n");
    // Exactly one line on stderr: the failure is reported once.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
    // The old file is untouched and no temporary file remains.
    EXPECT_EQ(fileText("best-game-a.txt"), before);
    EXPECT_EQ(namesHere(), (std::set<std::string>{"best-game-a.txt"}));
}

} // namespace
