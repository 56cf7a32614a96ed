// Two copies of the game, or two users, with one score.dat: each copy is a
// process of its own (tests/scores/game_copy.h).
#include "scores/highscores.h"
#include "tests/scores/game_copy.h"
#include "tests/scores/score_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <ostream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <vector>

namespace {

// Start of the name of the temporary file a save writes beside score.dat; the test below checks
// that the name begins with it.
const std::string saveTempPrefix = "score.dat.bigtop-save.";

TEST(ScoreCopies, ACopyStartingWhileAnotherSavesLeavesThatSaveAlone)
{
    ScratchDir dir;
    writeFile("score.dat", defaultFileBytes);
    GameCopy first;
    GameCopy second;
    first.load();
    // With the last argument true the copy halts in the middle of its write; awaitWrite waits for
    // that point and letWriteGoOn releases it.
    first.startEntering(gameAHalf, "ONE", 450, true);
    first.awaitWrite();
    const std::vector<std::string> midSave = directoryNames();
    // Mid-save the directory holds score.dat and one temporary file, score.dat expected first as
    // it is a prefix of the temporary name.
    ASSERT_EQ(midSave.size(), 2u);
    EXPECT_EQ(midSave[0], "score.dat");
    // rfind from position 0 can only match at the start, so this is a starts-with test.
    EXPECT_EQ(midSave[1].rfind(saveTempPrefix, 0), 0u) << midSave[1] << ": a name no player would choose";

    EXPECT_EQ(second.load(), defaultFileBytes) << "the old table: the new one is not in place yet";
    // The first copy is still alive here, so a starting copy must leave its file alone; compare
    // the killed copy below, whose file is removed.
    EXPECT_EQ(directoryNames(), midSave) << "the file being written is not removed";
    first.letWriteGoOn();
    // ONE 450 goes between KUV 500 and DZO 400 in the Game A half and the last entry, QN 100,
    // drops out; the other half stays built in.
    const std::string saved =
        halvesBytes({{"KUV", 500}, {"ONE", 450}, {"DZO", 400}, {"WEP", 300}, {"MYT", 200}}, builtInHalf);
    EXPECT_EQ(first.awaitTable(), saved);
    EXPECT_EQ(readFile("score.dat"), saved);
    EXPECT_EQ(directoryNames(), std::vector<std::string>{"score.dat"});

    // A copy killed in the middle of its save leaves its temporary file; the
    // next copy to start removes it, and the file holds the last saved table.
    first.startEntering(gameBHalf, "TWO", 999, true);
    first.awaitWrite();
    // killNow ends the copy while it is halted mid-write, so its temporary file stays behind.
    first.killNow();
    EXPECT_EQ(directoryNames().size(), 2u);
    GameCopy third;
    // The third copy sees the table saved before, without TWO 999, and clears the leftover file.
    EXPECT_EQ(third.load(), saved);
    EXPECT_EQ(directoryNames(), std::vector<std::string>{"score.dat"});
    // said() holds what a copy reported; a clean run reports nothing.
    EXPECT_EQ(first.said() + second.said() + third.said(), "");
    EXPECT_EQ(second.finish(), "");
    EXPECT_EQ(third.finish(), "");
}

// One score entered by one of the copies; half is gameAHalf or gameBHalf.
struct Entered {
    int copy; // which of the two copies enters it
    int half;
    const char* name;
    int32_t score;
    bool fullMedium = false; // the save fails: no write makes progress
};

// One scenario: the entries in save order and the bytes score.dat must end with.
struct TwoCopies {
    const char* label;
    std::vector<Entered> entries; // in the order they are saved
    std::string file;             // what score.dat holds at the end
};

TEST(ScoreCopies, TwoCopiesInOneDirectoryKeepEachOthersScores)
{
    // Each save merges the file as it then is with the copy's own new score, not with its stale
    // table: in the third case TWO 300 lands below the WEP 300 already there and ONE 300, saved
    // later, below TWO; in the fourth, TWO 120 is under all five and is not kept.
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
    // The two copies live across all cases; each case loads them again in its own fresh directory.
    GameCopy copies[2];
    for (const TwoCopies& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchDir dir;
        writeFile("score.dat", defaultFileBytes);
        // Both copies load before any save, so each holds the starting table and a later save must
        // pick up the other's score from the file.
        for (GameCopy& copy : copies) EXPECT_EQ(copy.load(dir.path()), defaultFileBytes);
        for (const Entered& e : c.entries) {
            // What the copy shows afterwards is what it saved.
            const std::string shown = copies[e.copy].enter(e.half, e.name, e.score);
            // The name tags a failure with the entry that caused it.
            EXPECT_EQ(shown, readFile("score.dat")) << e.name;
        }
        EXPECT_EQ(readFile("score.dat"), c.file);
        EXPECT_EQ(copies[0].said() + copies[1].said(), "");
        EXPECT_EQ(directoryNames(), std::vector<std::string>{"score.dat"});
    }
}

// A table whose halves differ, with one entry in both (at other places), so
// that an entry of one half never stands in for the other's.
const Half sharedGameA = {{"ACE", 900}, {"BOB", 700}, {"SAM", 500}, {"DOG", 300}, {"EEL", 100}};
// SAM 500 is third in Game A and first in Game B.
const Half sharedGameB = {{"SAM", 500}, {"FOX", 450}, {"GNU", 400}, {"HEN", 200}, {"JAY", 50}};

TEST(ScoreCopies, TwoCopiesKeepEachOthersScoresHalfByHalfWhenTheHalvesDiffer)
{
    // In the "new once" case copy 0 enters SAM 500 while already holding an equal SAM 500 from the
    // start; the result keeps exactly two, so the held one is not added again yet the new one
    // still counts.
    const TwoCopies cases[] = {
        {"both in Game B",
         {{0, gameBHalf, "ONE", 650}, {1, gameBHalf, "TWO", 420}},
         halvesBytes(sharedGameA, {{"ONE", 650}, {"SAM", 500}, {"FOX", 450}, {"TWO", 420}, {"GNU", 400}})},
        {"Game A, then both in Game B",
         {{0, gameAHalf, "ONE", 950}, {1, gameBHalf, "TWO", 100}, {0, gameBHalf, "THR", 480}},
         halvesBytes({{"ONE", 950}, {"ACE", 900}, {"BOB", 700}, {"SAM", 500}, {"DOG", 300}},
                     {{"SAM", 500}, {"THR", 480}, {"FOX", 450}, {"GNU", 400}, {"HEN", 200}})},
        {"one copy changed both halves before the other saves in Game B",
         {{1, gameAHalf, "TWO", 800}, {1, gameBHalf, "TWO", 460}, {0, gameBHalf, "ONE", 250}},
         halvesBytes({{"ACE", 900}, {"TWO", 800}, {"BOB", 700}, {"SAM", 500}, {"DOG", 300}},
                     {{"SAM", 500}, {"TWO", 460}, {"FOX", 450}, {"GNU", 400}, {"ONE", 250}})},
        {"one copy changed both halves before the other saves in Game A",
         {{1, gameBHalf, "TWO", 300}, {1, gameAHalf, "TWO", 150}, {0, gameAHalf, "ONE", 600}},
         halvesBytes({{"ACE", 900}, {"BOB", 700}, {"ONE", 600}, {"SAM", 500}, {"DOG", 300}},
                     {{"SAM", 500}, {"FOX", 450}, {"GNU", 400}, {"TWO", 300}, {"HEN", 200}})},
        {"a new score equal to an entry the copy holds is new once",
         {{1, gameBHalf, "TWO", 300}, {0, gameBHalf, "SAM", 500}},
         halvesBytes(sharedGameA, {{"SAM", 500}, {"SAM", 500}, {"FOX", 450}, {"GNU", 400}, {"TWO", 300}})},
        {"the same in Game A, where SAM stands lower",
         {{1, gameAHalf, "TWO", 800}, {0, gameAHalf, "SAM", 500}},
         halvesBytes({{"ACE", 900}, {"TWO", 800}, {"BOB", 700}, {"SAM", 500}, {"SAM", 500}}, sharedGameB)},
        {"both copies in both halves by turns",
         {{0, gameBHalf, "ONE", 470},
          {1, gameAHalf, "TWO", 350},
          {1, gameBHalf, "TWO", 260},
          {0, gameAHalf, "ONE", 710},
          {0, gameBHalf, "ONE", 410}},
         halvesBytes({{"ACE", 900}, {"ONE", 710}, {"BOB", 700}, {"SAM", 500}, {"TWO", 350}},
                     {{"SAM", 500}, {"ONE", 470}, {"FOX", 450}, {"ONE", 410}, {"GNU", 400}})},
        // The failed save took in TWO; the next one finds the file as it was
        // then, and TWO is not new a second time.
        {"a save that fails after taking in the other's score, then one that works",
         {{1, gameBHalf, "TWO", 480}, {0, gameBHalf, "ONE", 100, true}, {0, gameAHalf, "ONE", 600}},
         halvesBytes({{"ACE", 900}, {"BOB", 700}, {"ONE", 600}, {"SAM", 500}, {"DOG", 300}},
                     {{"SAM", 500}, {"TWO", 480}, {"FOX", 450}, {"GNU", 400}, {"HEN", 200}})},
    };
    // Both halves differ from the built-in ones, so a half taken from the wrong place would show.
    const std::string start = halvesBytes(sharedGameA, sharedGameB);
    GameCopy copies[2];
    for (const TwoCopies& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchDir dir;
        writeFile("score.dat", start);
        for (GameCopy& copy : copies) EXPECT_EQ(copy.load(dir.path()), start);
        for (const Entered& e : c.entries) {
            // A save onto a full medium must leave score.dat byte for byte as it was and report
            // exactly one line.
            if (e.fullMedium) {
                // readFile returns std::optional, so even a missing file can be compared.
                const std::optional<std::string> before = readFile("score.dat");
                copies[e.copy].enterOntoAFullMedium(e.half, e.name, e.score);
                EXPECT_EQ(readFile("score.dat"), before) << e.name;
                const std::string said = copies[e.copy].said();
                EXPECT_EQ(countLines(said), 1) << said;
                // The failed save's table is not in the file, so the shown-versus-file check is
                // skipped.
                continue;
            }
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

    // With false the second copy does not halt; it starts while the lock is held, so it can only
    // finish after the first is released.
    second.startEntering(gameAHalf, "TWO", 350, false);
    first.letWriteGoOn();
    const std::string both =
        halvesBytes({{"KUV", 500}, {"ONE", 450}, {"DZO", 400}, {"TWO", 350}, {"WEP", 300}}, builtInHalf);
    // The first copy's table lacks TWO, saved after it; the second's has both, as it read the file
    // the first left.
    EXPECT_EQ(first.awaitTable(),
              halvesBytes({{"KUV", 500}, {"ONE", 450}, {"DZO", 400}, {"WEP", 300}, {"MYT", 200}}, builtInHalf));
    EXPECT_EQ(second.awaitTable(), both);
    EXPECT_EQ(readFile("score.dat"), both);
    EXPECT_EQ(first.said() + second.said(), "");
}

// ---- Another user's save ----

struct OtherUser {
    const char* label;
    // The second copy runs with this uid and gid; the modes are given to score.dat and its
    // directory.
    uid_t uid;
    gid_t gid;
    mode_t fileMode;
    mode_t dirMode;
};

TEST(ScoreCopies, ASaveByAnotherUserKeepsTheFilesOwnerGroupAndMode)
{
    // Taking on other users' ids needs root, so otherwise the test is skipped.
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
        // Directory and file both belong to playerId, the owner copy's user.
        ASSERT_EQ(chown(dir.path().c_str(), playerId, playerId), 0);
        ASSERT_EQ(chown("score.dat", playerId, playerId), 0);
        chmod("score.dat", c.fileMode);
        chmod(dir.path().c_str(), c.dirMode);

        // For the group case the other copy's uid is playerId - 1 with the player's gid, which
        // 0660 on the file and 0775 on the directory let write the file and create files beside
        // it.
        GameCopy owner(asPlayer());
        GameCopy other({c.uid, c.gid});
        owner.load();
        other.load();
        other.enter(gameAHalf, "ONE", 450);
        struct stat info;
        ASSERT_EQ(stat("score.dat", &info), 0);
        // Whoever saved, score.dat keeps the player as owner and group and keeps its mode, so the
        // owner can still write it.
        EXPECT_EQ(info.st_uid, playerId);
        EXPECT_EQ(info.st_gid, playerId);
        EXPECT_EQ(info.st_mode & 07777, c.fileMode);

        // The owner's own next save still works.
        const std::string both = halvesBytes({{"KUV", 500}, {"ONE", 450}, {"DZO", 400}, {"WEP", 300}, {"MYT", 200}},
                                             {{"TWO", 900}, {"KUV", 500}, {"DZO", 400}, {"WEP", 300}, {"MYT", 200}});
        // The owner's TWO 900 tops the Game B half while ONE from the other user's save stays in
        // Game A.
        EXPECT_EQ(owner.enter(gameBHalf, "TWO", 900), both);
        EXPECT_EQ(readFile("score.dat"), both);
        EXPECT_EQ(owner.said() + other.said(), "");
        EXPECT_EQ(directoryNames(), std::vector<std::string>{"score.dat"});
    }
}

// ---- A table shared by the players of a group ----

// Spare ids, owned by no one on the machine: a player who owns score.dat, the
// group the players share, and another player.
constexpr uid_t ownerId = 64001;
// ownersGroup is the owner's own primary group, distinct from gamesGroup, the shared one.
constexpr gid_t ownersGroup = 64001;
constexpr gid_t gamesGroup = 64010;
constexpr uid_t otherPlayerId = 64002;

// One save by a fresh copy set up as given, with the table expected afterwards.
struct SharedSave {
    CopySetup as;
    int half;
    const char* name;
    int32_t score;
    std::string file; // what score.dat holds afterwards
    bool said;        // one line on stderr: the save could not be made
};

struct SharedTable {
    const char* label;
    mode_t dirMode; // the directory is root's and the group's
    std::vector<SharedSave> saves;
};

// What stat says of a file, as one comparable value.
struct Owned {
    uid_t uid;
    gid_t gid;
    mode_t mode;
    // The defaulted comparison lets EXPECT_EQ compare whole values.
    bool operator==(const Owned&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Owned& o)
{
    // Lets gtest print an Owned on failure, the mode in octal, then switches the stream back to
    // decimal.
    return out << "owner " << o.uid << " group " << o.gid << " mode 0" << std::oct << o.mode << std::dec;
}

Owned ownedOf(const char* name)
{
    struct stat info;
    // A failed stat gives all zeros, which never matches the nonzero expected owner, so a missing
    // file fails the check.
    if (stat(name, &info) != 0) return {0, 0, 0};
    // Masking with 07777 keeps permission, set-id and sticky bits and drops the file type.
    return {info.st_uid, info.st_gid, info.st_mode & 07777};
}

TEST(ScoreCopies, ATableSharedByAGroupKeepsItsOwnerGroupAndModeWhoeverSaves)
{
    if (geteuid() != 0) GTEST_SKIP() << "acting as other users needs root";
    // Each setup gives uid, primary gid, RLIM_INFINITY and the extra groups; only the InGroup ones
    // hold gamesGroup.
    const CopySetup ownerInGroup = {ownerId, ownersGroup, RLIM_INFINITY, {gamesGroup}};
    const CopySetup ownerAlone = {ownerId, ownersGroup, RLIM_INFINITY, {}};
    const CopySetup otherInGroup = {otherPlayerId, otherPlayerId, RLIM_INFINITY, {gamesGroup}};
    const CopySetup otherAlone = {otherPlayerId, otherPlayerId, RLIM_INFINITY, {}};
    const CopySetup root = {0, 0, RLIM_INFINITY, {}};

    const std::string afterOne =
        halvesBytes({{"ACE", 900}, {"ONE", 800}, {"BOB", 700}, {"SAM", 500}, {"DOG", 300}}, sharedGameB);
    const std::string afterTwo = halvesBytes({{"ACE", 900}, {"ONE", 800}, {"BOB", 700}, {"SAM", 500}, {"DOG", 300}},
                                             {{"SAM", 500}, {"TWO", 470}, {"FOX", 450}, {"GNU", 400}, {"HEN", 200}});
    const std::string afterThree = halvesBytes({{"ACE", 900}, {"ONE", 800}, {"BOB", 700}, {"SAM", 500}, {"DOG", 300}},
                                               {{"SAM", 500}, {"TWO", 470}, {"FOX", 450}, {"GNU", 400}, {"THR", 210}});
    // After the failed TWO save, THR 210 is saved onto afterOne, so TWO never enters the table and
    // HEN 200 stays fifth.
    const std::string withoutTwo = halvesBytes({{"ACE", 900}, {"ONE", 800}, {"BOB", 700}, {"SAM", 500}, {"DOG", 300}},
                                               {{"SAM", 500}, {"FOX", 450}, {"GNU", 400}, {"THR", 210}, {"HEN", 200}});

    // In the last case the other player is neither owner nor in gamesGroup, so 0664 on the file
    // and 0775 on the root-owned directory give it no write; its save must fail with one line and
    // leave afterOne.
    const SharedTable cases[] = {
        {"the owner in the group, and another player of it",
         0775,
         {{ownerInGroup, gameAHalf, "ONE", 800, afterOne, false},
          {otherInGroup, gameBHalf, "TWO", 470, afterTwo, false},
          {ownerInGroup, gameBHalf, "THR", 210, afterThree, false}}},
        // Anyone may make files here, but the owner cannot give one to a group
        // of which it is no member.
        {"the owner outside the group, in a directory open to all",
         0777,
         {{ownerAlone, gameAHalf, "ONE", 800, afterOne, false},
          {otherInGroup, gameBHalf, "TWO", 470, afterTwo, false},
          {ownerAlone, gameBHalf, "THR", 210, afterThree, false}}},
        // New files there are the group's from the start.
        {"a set-group-id directory open to all",
         02777,
         {{ownerAlone, gameAHalf, "ONE", 800, afterOne, false},
          {otherInGroup, gameBHalf, "TWO", 470, afterTwo, false},
          {ownerInGroup, gameBHalf, "THR", 210, afterThree, false}}},
        {"root between the owner's saves",
         0775,
         {{ownerInGroup, gameAHalf, "ONE", 800, afterOne, false},
          {root, gameBHalf, "TWO", 470, afterTwo, false},
          {ownerAlone, gameBHalf, "THR", 210, afterThree, false}}},
        {"a player outside the group may not write it",
         0775,
         {{ownerInGroup, gameAHalf, "ONE", 800, afterOne, false},
          {otherAlone, gameBHalf, "TWO", 470, afterOne, true},
          {ownerInGroup, gameBHalf, "THR", 210, withoutTwo, false}}},
    };
    // Every save, root's and the failing one included, must leave this owner, group and mode.
    const Owned shared = {ownerId, gamesGroup, 0664};
    for (const SharedTable& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchDir dir;
        writeFile("score.dat", halvesBytes(sharedGameA, sharedGameB));
        ASSERT_EQ(chown("score.dat", ownerId, gamesGroup), 0);
        ASSERT_EQ(chmod("score.dat", 0664), 0);
        // The directory is root's with gamesGroup, under the case's mode.
        ASSERT_EQ(chown(dir.path().c_str(), 0, gamesGroup), 0);
        ASSERT_EQ(chmod(dir.path().c_str(), c.dirMode), 0);
        for (const SharedSave& save : c.saves) {
            SCOPED_TRACE(save.name);
            // A new copy for each save, so each starts from what the file then holds.
            GameCopy player(save.as);
            player.load();
            player.enter(save.half, save.name, save.score);
            EXPECT_EQ(readFile("score.dat"), save.file);
            EXPECT_EQ(ownedOf("score.dat"), shared);
            EXPECT_EQ(directoryNames(), std::vector<std::string>{"score.dat"});
            const std::string said = player.said();
            // Only a failing save may report anything, and then one line.
            EXPECT_EQ(countLines(said), save.said ? 1 : 0) << said;
            EXPECT_EQ(player.finish(), "");
        }
    }
}

} // namespace
