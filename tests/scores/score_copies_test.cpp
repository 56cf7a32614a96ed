// Two copies of the game, or two users, with one score.dat: each copy is a
// process of its own (tests/scores/game_copy.h).
#include "scores/highscores.h"
#include "tests/scores/game_copy.h"
#include "tests/scores/score_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <vector>

namespace {

const std::string saveTempPrefix = "score.dat.bigtop-save.";

TEST(ScoreCopies, ACopyStartingWhileAnotherSavesLeavesThatSaveAlone)
{
    ScratchDir dir;
    writeFile("score.dat", defaultFileBytes);
    GameCopy first;
    GameCopy second;
    first.load();
    first.startEntering(gameAHalf, "ONE", 450, true);
    first.awaitWrite();
    const std::vector<std::string> midSave = directoryNames();
    ASSERT_EQ(midSave.size(), 2u);
    EXPECT_EQ(midSave[0], "score.dat");
    EXPECT_EQ(midSave[1].rfind(saveTempPrefix, 0), 0u) << midSave[1] << ": a name no player would choose";

    EXPECT_EQ(second.load(), defaultFileBytes) << "the old table: the new one is not in place yet";
    EXPECT_EQ(directoryNames(), midSave) << "the file being written is not removed";
    first.letWriteGoOn();
    const std::string saved =
        halvesBytes({{"KUV", 500}, {"ONE", 450}, {"DZO", 400}, {"WEP", 300}, {"MYT", 200}}, builtInHalf);
    EXPECT_EQ(first.awaitTable(), saved);
    EXPECT_EQ(readFile("score.dat"), saved);
    EXPECT_EQ(directoryNames(), std::vector<std::string>{"score.dat"});

    // A copy killed in the middle of its save leaves its temporary file; the
    // next copy to start removes it, and the file holds the last saved table.
    first.startEntering(gameBHalf, "TWO", 999, true);
    first.awaitWrite();
    first.killNow();
    EXPECT_EQ(directoryNames().size(), 2u);
    GameCopy third;
    EXPECT_EQ(third.load(), saved);
    EXPECT_EQ(directoryNames(), std::vector<std::string>{"score.dat"});
    EXPECT_EQ(first.said() + second.said() + third.said(), "");
    EXPECT_EQ(second.finish(), "");
    EXPECT_EQ(third.finish(), "");
}

struct Entered {
    int copy; // which of the two copies enters it
    int half;
    const char* name;
    int32_t score;
};

struct TwoCopies {
    const char* label;
    std::vector<Entered> entries; // in the order they are saved
    std::string file;             // what score.dat holds at the end
};

TEST(ScoreCopies, TwoCopiesInOneDirectoryKeepEachOthersScores)
{
    const TwoCopies cases[] = {
        {"one in each half",
         {{0, gameAHalf, "ONE", 450}, {1, gameBHalf, "TWO", 350}},
         halvesBytes({{"KUV", 500}, {"ONE", 450}, {"DZO", 400}, {"WEP", 300}, {"MYT", 200}},
                     {{"KUV", 500}, {"DZO", 400}, {"TWO", 350}, {"WEP", 300}, {"MYT", 200}})},
        {"both in one half",
         {{0, gameAHalf, "ONE", 450}, {1, gameAHalf, "TWO", 350}},
         halvesBytes({{"KUV", 500}, {"ONE", 450}, {"DZO", 400}, {"TWO", 350}, {"WEP", 300}}, builtInHalf)},
        {"equal scores: the one saved first stays above",
         {{1, gameAHalf, "TWO", 300}, {0, gameAHalf, "ONE", 300}},
         halvesBytes({{"KUV", 500}, {"DZO", 400}, {"WEP", 300}, {"TWO", 300}, {"ONE", 300}}, builtInHalf)},
        {"the later save's own score drops out below the earlier one",
         {{0, gameAHalf, "ONE", 150}, {1, gameAHalf, "TWO", 120}},
         halvesBytes({{"KUV", 500}, {"DZO", 400}, {"WEP", 300}, {"MYT", 200}, {"ONE", 150}}, builtInHalf)},
        {"a copy saving again adds only its new score",
         {{0, gameAHalf, "ONE", 450}, {1, gameAHalf, "TWO", 350}, {0, gameAHalf, "THR", 320}},
         halvesBytes({{"KUV", 500}, {"ONE", 450}, {"DZO", 400}, {"TWO", 350}, {"THR", 320}}, builtInHalf)},
    };
    GameCopy copies[2];
    for (const TwoCopies& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchDir dir;
        writeFile("score.dat", defaultFileBytes);
        for (GameCopy& copy : copies) EXPECT_EQ(copy.load(dir.path()), defaultFileBytes);
        for (const Entered& e : c.entries) {
            // What the copy shows afterwards is what it saved.
            const std::string shown = copies[e.copy].enter(e.half, e.name, e.score);
            EXPECT_EQ(shown, readFile("score.dat")) << e.name;
        }
        EXPECT_EQ(readFile("score.dat"), c.file);
        EXPECT_EQ(copies[0].said() + copies[1].said(), "");
        EXPECT_EQ(directoryNames(), std::vector<std::string>{"score.dat"});
    }
}

TEST(ScoreCopies, ASaveWaitsWhileAnotherCopyWrites)
{
    ScratchDir dir;
    writeFile("score.dat", defaultFileBytes);
    GameCopy first;
    GameCopy second;
    first.load();
    second.load();
    first.startEntering(gameAHalf, "ONE", 450, true);
    first.awaitWrite();

    // The directory stays locked while a save writes, so another save waits.
    const int probe = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_EQ(flock(probe, LOCK_EX | LOCK_NB), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);
    close(probe);

    second.startEntering(gameAHalf, "TWO", 350, false);
    first.letWriteGoOn();
    const std::string both =
        halvesBytes({{"KUV", 500}, {"ONE", 450}, {"DZO", 400}, {"TWO", 350}, {"WEP", 300}}, builtInHalf);
    EXPECT_EQ(first.awaitTable(),
              halvesBytes({{"KUV", 500}, {"ONE", 450}, {"DZO", 400}, {"WEP", 300}, {"MYT", 200}}, builtInHalf));
    EXPECT_EQ(second.awaitTable(), both);
    EXPECT_EQ(readFile("score.dat"), both);
    EXPECT_EQ(first.said() + second.said(), "");
}

// ---- Another user's save ----

struct OtherUser {
    const char* label;
    uid_t uid;
    gid_t gid;
    mode_t fileMode;
    mode_t dirMode;
};

TEST(ScoreCopies, ASaveByAnotherUserKeepsTheFilesOwnerGroupAndMode)
{
    if (geteuid() != 0) GTEST_SKIP() << "acting as other users needs root";
    const OtherUser cases[] = {
        {"root", 0, 0, 0640, 0755},
        // A shared games directory: no new file can be given to the owner.
        {"another user of the file's group", playerId - 1, playerId, 0660, 0775},
    };
    for (const OtherUser& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchDir dir;
        writeFile("score.dat", defaultFileBytes);
        ASSERT_EQ(chown(dir.path().c_str(), playerId, playerId), 0);
        ASSERT_EQ(chown("score.dat", playerId, playerId), 0);
        chmod("score.dat", c.fileMode);
        chmod(dir.path().c_str(), c.dirMode);

        GameCopy owner(asPlayer());
        GameCopy other({c.uid, c.gid});
        owner.load();
        other.load();
        other.enter(gameAHalf, "ONE", 450);
        struct stat info;
        ASSERT_EQ(stat("score.dat", &info), 0);
        EXPECT_EQ(info.st_uid, playerId);
        EXPECT_EQ(info.st_gid, playerId);
        EXPECT_EQ(info.st_mode & 07777, c.fileMode);

        // The owner's own next save still works.
        const std::string both = halvesBytes({{"KUV", 500}, {"ONE", 450}, {"DZO", 400}, {"WEP", 300}, {"MYT", 200}},
                                             {{"TWO", 900}, {"KUV", 500}, {"DZO", 400}, {"WEP", 300}, {"MYT", 200}});
        EXPECT_EQ(owner.enter(gameBHalf, "TWO", 900), both);
        EXPECT_EQ(readFile("score.dat"), both);
        EXPECT_EQ(owner.said() + other.said(), "");
        EXPECT_EQ(directoryNames(), std::vector<std::string>{"score.dat"});
    }
}

} // namespace
