/*
 * Tests how the game loads and saves score.dat: start-up's load, the save, their one-line
 * complaints on stderr, and the files they leave in a scratch directory. Most cases run
 * loadHighScores and saveHighScores in this process. They inject faults by pointing
 * scoreWriteStandIn or scoreReadStandIn at the failing functions defined here. runAsPlayer and
 * GameCopy move the steps into a child process with an ordinary user's ids or a file-size limit,
 * since root ignores permission bits. Each case compares tableBytes (memory), readFile (disk) and
 * directoryNames (the working directory's sorted entries), so a failed save must keep the new
 * table in memory and leave the old file and directory as they were.
 */
#include "common/score_io.h"
#include "scores/highscores.h"
#include "scores/scorefile.h"
#include "tests/scores/game_copy.h"
#include "tests/scores/score_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

using namespace std::string_literals;

namespace {

// With no score.dat, start-up must create one holding the built-in table. 80 bytes is ten 8-byte
// records.
TEST(ScoreFile, FirstStartWritesTheBuiltInTableByteForByte)
{
    ScratchDir dir;
    loadHighScores();
    ASSERT_EQ(defaultFileBytes.size(), 80u);
    EXPECT_EQ(readFile("score.dat"), defaultFileBytes);
    EXPECT_EQ(tableBytes(), defaultFileBytes);
    // Only score.dat is left in the directory: the create leaves nothing temporary beside it.
    EXPECT_EQ(directoryNames(), std::vector<std::string>{"score.dat"});
}

TEST(ScoreFile, RecordsAreANameAndALittleEndianScore)
{
    ScratchDir dir;
    std::string bytes = defaultFileBytes;
    // Each record is a 4-byte NUL-padded name followed by a signed little-endian 32-bit score.
    // Offset 32 is record 4, the last of Game A's half, and offset 40 is record 5, the first of
    // Game B's half.
    bytes.replace(0, 8, "ABC\0\x04\x03\x02\x01"s);   // 0x01020304
    bytes.replace(32, 8, "XY\0\0\xfe\xff\xff\xff"s); // -2
    bytes.replace(40, 8, "Q\0\0\0\x10\x27\0\0"s);    // 10000
    writeFile("score.dat", bytes);
    loadHighScores();
    EXPECT_STREQ(highScores[0].name, "ABC");
    EXPECT_EQ(highScores[0].score, 0x01020304);
    EXPECT_STREQ(highScores[4].name, "XY");
    EXPECT_EQ(highScores[4].score, -2);
    EXPECT_EQ(highScores[5].score, 10000);
    // Only entry 0 counts, even with a better Game B score.
    EXPECT_EQ(topScoreGameA(), 0x01020304);
    // topScoreGameA reads the table in memory when it is called, so changing entry 0 directly
    // changes its result.
    highScores[0].score = 3;
    EXPECT_EQ(topScoreGameA(), 3);
}

// ---- What start-up and a save do with every kind of score.dat ----

void startUp() { loadHighScores(); }

// Changes the first and last records so the saved bytes differ from every prepared file. The last
// one also carries a negative score through the round trip.
void startUpAndSave()
{
    loadHighScores();
    highScores[0] = {"NEW", 777};
    highScores[9] = {"ZZZ", -3};
    saveHighScores();
}

// Runs `step` as the player; when the tests run as root it runs in a child
// process with an ordinary user's ids, since root ignores permission bits.
// Returns the table in memory afterwards.
std::string runAsPlayer(bool asPlayer, void (*step)())
{
    // Without root, the caller's own ids already make permission bits bite. The step then runs
    // here, and its changes to the globals stay visible to the test.
    if (!asPlayer || geteuid() != 0) {
        step();
        return tableBytes();
    }
    int channel[2];
    if (pipe(channel) != 0) return "pipe failed";
    // Flushes stdio before the fork so that buffered output is not written twice, once by each
    // process.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // setgid must come before setuid, because once the uid is no longer root the process can
        // no longer change its gid.
        if (setgid(playerId) != 0 || setuid(playerId) != 0) _exit(2);
        step();
        // The step changed only the child's copy of highScores, so the child sends its table back
        // over the pipe. _exit skips atexit handlers and static destructors, which belong to the
        // parent's test run.
        const std::string table = tableBytes();
        const bool sent = write(channel[1], table.data(), table.size()) == static_cast<ssize_t>(table.size());
        std::fflush(nullptr);
        _exit(sent ? 0 : 3);
    }
    // The parent closes its own write end, or the read loop below would never see EOF. EOF arrives
    // once the child has exited.
    close(channel[1]);
    std::string table;
    char buffer[128];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        table.append(buffer, static_cast<size_t>(n));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child that could not drop its ids exits with 2, and one whose pipe write fell short exits
    // with 3.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the player's process failed";
    return table;
}

enum class OnDisk {
    Nothing,
    File,
    Directory
};

// One row of the table-driven test below: what lies on disk and with which modes, whether the
// player runs the steps, and what start-up and a save must then leave.
struct FileCase {
    const char* label;
    OnDisk thing;
    std::string content; // of the file
    mode_t fileMode;
    mode_t dirMode; // of the working directory
    bool asPlayer;
    std::string tableAfterStartUp;
    std::optional<std::string> fileAfterStartUp; // nothing: no regular file there
    bool startUpComplains;                       // one line on stderr
    bool saveWorks;
    bool saidOnce; // a failed save adds no line to what start-up said
};

void prepare(const FileCase& c, const ScratchDir& dir)
{
    // Files go to the player only when the steps will run in the player's child. A tester who is
    // not root already owns them.
    const bool giveToPlayer = c.asPlayer && geteuid() == 0;
    if (c.thing == OnDisk::File) writeFile("score.dat", c.content);
    if (c.thing == OnDisk::Directory) mkdir("score.dat", 0755);
    if (giveToPlayer) {
        ASSERT_EQ(chown(dir.path().c_str(), playerId, playerId), 0);
        if (c.thing != OnDisk::Nothing) {
            ASSERT_EQ(chown("score.dat", playerId, playerId), 0);
        }
    }
    // Modes are set last. The content has to be written while the file is still writable, and a
    // 0555 directory set first would refuse the new score.dat.
    if (c.thing == OnDisk::File) chmod("score.dat", c.fileMode);
    chmod(dir.path().c_str(), c.dirMode);
}

TEST(ScoreFile, EveryKindOfFileAtStartUpAndAfterASave)
{
    // Scores out of order, a negative one and an empty name. Several cases expect these bytes back
    // unchanged, so start-up must neither sort nor check them.
    HighScoreTable sample = {
        {"ABC", 70000},      {"DE", 400}, {"F", 300}, {"", 2},    {"GHI", -1},
        {"JKL", 0x01020304}, {"MNO", 5},  {"PQR", 4}, {"STU", 3}, {"VWX", 1},
    };
    const std::string sampleBytes = fileBytesOf(sample);
    const std::string zeros(80, '\0');
    // The first two names fill all four name bytes with no NUL after them. The cases expect them
    // loaded and kept unchanged.
    const std::string noNul = "ABCD\x10\0\0\0"
                              "WXYZ\x0f\0\0\0"s +
                              sampleBytes.substr(16);
    // As its label says, name bytes outside the font. They too must load and stay on disk as they
    // are.
    const std::string outsideFont = "a~\x01\0\x10\0\0\0"
                                    "\xff\x7f[\0\x0f\0\0\0"s +
                                    sampleBytes.substr(16);

    // Reading the rows: an empty file loads as 80 zero bytes but stays empty on disk. A 40-byte
    // file loads as its 40 bytes plus 40 zeros. A 100-byte file loads its first 80 and keeps all
    // 100 on disk until a save, which leaves exactly 80. An unreadable file gives the built-in
    // table and one line, and its failed save adds no second line.
    const std::vector<FileCase> cases = {
        {"missing", OnDisk::Nothing, "", 0, 0700, false, defaultFileBytes, defaultFileBytes, false, true, false},
        {"empty", OnDisk::File, "", 0644, 0700, false, zeros, ""s, false, true, false},
        {"40 bytes", OnDisk::File, sampleBytes.substr(0, 40), 0644, 0700, false,
         sampleBytes.substr(0, 40) + zeros.substr(40), sampleBytes.substr(0, 40), false, true, false},
        {"80 bytes", OnDisk::File, sampleBytes, 0644, 0700, false, sampleBytes, sampleBytes, false, true, false},
        {"100 bytes", OnDisk::File, sampleBytes + "twenty more bytes..!", 0644, 0700, false, sampleBytes,
         sampleBytes + "twenty more bytes..!", false, true, false},
        {"names without NUL", OnDisk::File, noNul, 0644, 0700, false, noNul, noNul, false, true, false},
        {"bytes outside the font", OnDisk::File, outsideFont, 0644, 0700, false, outsideFont, outsideFont, false, true,
         false},
        {"a directory named score.dat", OnDisk::Directory, "", 0, 0700, false, defaultFileBytes, std::nullopt, true,
         false, true},
        {"read-only file", OnDisk::File, sampleBytes, 0444, 0755, true, sampleBytes, sampleBytes, false, false, false},
        {"unreadable file", OnDisk::File, sampleBytes, 0000, 0755, true, defaultFileBytes, sampleBytes, true, false,
         true},
        {"writable but unreadable file", OnDisk::File, sampleBytes, 0200, 0755, true, defaultFileBytes, sampleBytes,
         true, false, true},
        {"read-only directory with a file", OnDisk::File, sampleBytes, 0644, 0555, true, sampleBytes, sampleBytes,
         false, true, false},
        {"read-only directory without a file", OnDisk::Nothing, "", 0, 0555, true, defaultFileBytes, std::nullopt, true,
         false, false},
    };

    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.label);
        {
            ScratchDir dir;
            prepare(c, dir);
            // Names are taken before start-up. Where a score.dat already existed, start-up must
            // add nothing to the directory and remove nothing from it.
            const std::vector<std::string> before = directoryNames();

            // The forked child of runAsPlayer inherits the redirected standard error, so its
            // complaints are counted here too.
            testing::internal::CaptureStderr();
            const std::string table = runAsPlayer(c.asPlayer, startUp);
            const std::string complaint = testing::internal::GetCapturedStderr();
            EXPECT_EQ(table, c.tableAfterStartUp) << "in memory after start-up";
            EXPECT_EQ(readFile("score.dat"), c.fileAfterStartUp) << "on disk after start-up";
            EXPECT_EQ(countLines(complaint), c.startUpComplains ? 1 : 0) << complaint;
            if (c.thing == OnDisk::Directory) {
                struct stat info;
                EXPECT_TRUE(stat("score.dat", &info) == 0 && S_ISDIR(info.st_mode));
            }
            const std::vector<std::string> afterStartUp = directoryNames();
            if (c.thing != OnDisk::Nothing) {
                EXPECT_EQ(afterStartUp, before);
            }

            testing::internal::CaptureStderr();
            // startUpAndSave loads again first, so this capture also holds start-up's line in the
            // cases that complain at start-up. The count below adds that line.
            const std::string saved = runAsPlayer(c.asPlayer, startUpAndSave);
            const std::string saveComplaint = testing::internal::GetCapturedStderr();
            if (c.saveWorks) {
                // A working save leaves the file equal to the table in memory, exactly 80 bytes
                // even where the old file had 100, and prints nothing.
                EXPECT_EQ(readFile("score.dat"), saved) << "on disk after a save";
                EXPECT_EQ(saved.size(), 80u);
                EXPECT_EQ(saveComplaint, "");
            } else {
                EXPECT_EQ(readFile("score.dat"), c.fileAfterStartUp) << "a failed save changes nothing";
                // Something that is not a file, or a file that could not be
                // read, is reported once a session.
                const int saveLines = c.saidOnce ? 0 : 1;
                EXPECT_EQ(countLines(saveComplaint), (c.startUpComplains ? 1 : 0) + saveLines) << saveComplaint;
            }
            // No temporary file stays behind either way.
            EXPECT_EQ(directoryNames(), afterStartUp);
        }
    }
}

TEST(ScoreFile, AFileThatAppearsBeforeTheCreateIsKept)
{
    // A dangling link stands for a file made by someone else between the
    // failed open and the create: the create must not write through it.
    ScratchDir dir;
    // The dangling link makes an open without create fail as if the file were missing. The test
    // then requires that elsewhere.dat never appears and the link stays, so the create must not
    // follow the link.
    ASSERT_EQ(symlink("elsewhere.dat", "score.dat"), 0);
    testing::internal::CaptureStderr();
    loadHighScores();
    EXPECT_EQ(countLines(testing::internal::GetCapturedStderr()), 1);
    EXPECT_EQ(tableBytes(), defaultFileBytes);
    EXPECT_EQ(readFile("elsewhere.dat"), std::nullopt);
    char target[32] = {};
    // 13 is the length of "elsewhere.dat". readlink returns that count without a terminating NUL,
    // which is why the buffer is zeroed and one byte is held back.
    EXPECT_EQ(readlink("score.dat", target, sizeof target - 1), 13);
    EXPECT_STREQ(target, "elsewhere.dat");
}

TEST(ScoreFile, ASaveKeepsThePermissionsOfTheFileItReplaces)
{
    ScratchDir dir;
    writeFile("score.dat", defaultFileBytes);
    // A mode unlike the usual umask defaults, so a replacement file made with default permissions
    // would show in the check below.
    chmod("score.dat", 0640);
    loadHighScores();
    highScores[2].score = 350;
    saveHighScores();
    struct stat info;
    ASSERT_EQ(stat("score.dat", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(readFile("score.dat"), tableBytes());
}

// A new file, made at start-up or by a save after the old one went, has the
// mode a plain create gives under the player's umask.
TEST(ScoreFile, ANewFileTakesItsModeFromTheUmask)
{
    // Each mask gives a different mode from a 0666 create. For example, 027 gives 0666 & ~027 =
    // 0640, and 077 gives 0600. No execute bits appear.
    for (const mode_t mask : {mode_t{022}, mode_t{002}, mode_t{027}, mode_t{077}}) {
        SCOPED_TRACE(mask);
        ScratchDir dir;
        // umask is process-wide. It is put back before the EXPECTs, and none of them returns
        // early, so later tests see the old mask.
        const mode_t previous = umask(mask);
        loadHighScores();
        struct stat info = {};
        stat("score.dat", &info);
        const mode_t atStartUp = info.st_mode & 07777;
        // Removing the file after start-up makes the save create a new one, instead of copying the
        // mode of a file it replaces.
        unlink("score.dat");
        highScores[2].score = 350;
        saveHighScores();
        info = {};
        stat("score.dat", &info);
        const mode_t afterTheSave = info.st_mode & 07777;
        umask(previous);
        EXPECT_EQ(atStartUp, 0666 & ~mask);
        EXPECT_EQ(afterTheSave, 0666 & ~mask);
        EXPECT_EQ(readFile("score.dat"), tableBytes());
        EXPECT_EQ(directoryNames(), std::vector<std::string>{"score.dat"});
    }
}

// ---- Writes that go wrong part-way ----

size_t bytesBeforeFault = 0;
int faultError = 0; // 0: the write makes no progress instead of failing

// Lets at most bytesBeforeFault bytes through in total across calls, counting them down, then
// fails with faultError or returns 0. For example, with 40 and ENOSPC, an 80-byte save writes 40
// bytes, and its next call sees none left and gets -1 with errno ENOSPC.
ssize_t faultyWrite(int fd, const void* data, size_t size)
{
    if (bytesBeforeFault == 0) {
        if (faultError == 0) return 0;
        errno = faultError;
        return -1;
    }
    const ssize_t written = ::write(fd, data, std::min(size, bytesBeforeFault));
    if (written > 0) bytesBeforeFault -= static_cast<size_t>(written);
    return written;
}

struct WriteFault {
    const char* label;
    size_t after;
    int error;
};

// 79 fails on the very last byte of the table, and 0 with no error makes a write return 0 forever.
// The test expects that stalled case to be reported with the ENOSPC text.
const WriteFault writeFaults[] = {
    {"fails at once", 0, EIO},
    {"fails after one byte", 1, EIO},
    {"medium full after 40 bytes", 40, ENOSPC},
    {"medium full after 79 bytes", 79, ENOSPC},
    {"no progress after 8 bytes", 8, 0},
};

TEST(ScoreFile, AFailedSaveLeavesTheOldFileByteIdenticalAndNoTemporaryFile)
{
    for (const WriteFault& fault : writeFaults) {
        SCOPED_TRACE(fault.label);
        ScratchDir dir;
        writeFile("score.dat", defaultFileBytes);
        loadHighScores();
        highScores[0] = {"NEW", 9999};
        const std::string inMemory = tableBytes();

        bytesBeforeFault = fault.after;
        faultError = fault.error;
        scoreWriteStandIn = faultyWrite;
        testing::internal::CaptureStderr();
        saveHighScores();
        const std::string complaint = testing::internal::GetCapturedStderr();

        // The original must keep its old bytes, and the save's partial output must be gone,
        // leaving score.dat alone in the directory.
        EXPECT_EQ(readFile("score.dat"), defaultFileBytes);
        EXPECT_EQ(directoryNames(), std::vector<std::string>{"score.dat"});
        EXPECT_EQ(countLines(complaint), 1) << complaint;
        // A write that made no progress is expected to be reported as ENOSPC, so the save must not
        // loop on zero-byte writes.
        const char* reason = std::strerror(fault.error == 0 ? ENOSPC : fault.error);
        EXPECT_NE(complaint.find(reason), std::string::npos) << complaint;
        EXPECT_EQ(tableBytes(), inMemory) << "the new table stays in memory";
    }
}

// On a first start the create itself writes the built-in table. A fault 40 bytes in must leave no
// partial score.dat at all, while the game still has the built-in table in memory.
TEST(ScoreFile, AFailedFirstWriteLeavesNoFileBehind)
{
    ScratchDir dir;
    bytesBeforeFault = 40;
    faultError = ENOSPC;
    scoreWriteStandIn = faultyWrite;
    testing::internal::CaptureStderr();
    loadHighScores();
    EXPECT_EQ(countLines(testing::internal::GetCapturedStderr()), 1);
    EXPECT_EQ(tableBytes(), defaultFileBytes);
    EXPECT_TRUE(directoryNames().empty());
}

int chunkyCalls = 0;

// Three bytes at a time, and every other call interrupted by a signal.
ssize_t chunkyWrite(int fd, const void* data, size_t size)
{
    // Even-numbered calls fail with EINTR and odd ones write up to 3 bytes. An 80-byte table
    // therefore needs 27 writing calls, 26 of 3 bytes and one of 2, with an interrupted call
    // between each pair.
    if (++chunkyCalls % 2 == 0) {
        errno = EINTR;
        return -1;
    }
    return ::write(fd, data, std::min<size_t>(size, 3));
}

TEST(ScoreFile, ShortAndInterruptedWritesStillSaveTheWholeTable)
{
    ScratchDir dir;
    loadHighScores();
    highScores[7] = {"XYZ", 123456};
    chunkyCalls = 0;
    scoreWriteStandIn = chunkyWrite;
    testing::internal::CaptureStderr();
    saveHighScores();
    // The save must retry both the short counts and the interruptions without a word, and still
    // put the whole table on disk.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(readFile("score.dat"), tableBytes());
    EXPECT_EQ(directoryNames(), std::vector<std::string>{"score.dat"});
}

// ---- Reads that fail after the open ----

size_t bytesBeforeReadFault = 0;

// The file's first bytesBeforeReadFault bytes, then EIO, as a failing card
// or a network file system gives it.
ssize_t failingRead(int fd, void* data, size_t size)
{
    // Decides by the file offset, not by a call count. Reads are served until the offset reaches
    // bytesBeforeReadFault, and every read from there on fails with EIO. For example, with 40, a
    // first read of 80 returns 40 bytes, and the next starts at offset 40 and fails.
    const off_t at = lseek(fd, 0, SEEK_CUR);
    if (at < 0) return -1;
    if (static_cast<size_t>(at) >= bytesBeforeReadFault) {
        errno = EIO;
        return -1;
    }
    return ::read(fd, data, std::min(size, bytesBeforeReadFault - static_cast<size_t>(at)));
}

struct ReadFault {
    const char* label;
    std::string content; // of score.dat
    size_t after;        // bytes read before the EIO
    bool atStartUp;      // else only the save's read fails
    std::string saved;   // score.dat after a save once the reads work again
};

TEST(ScoreFile, AReadThatFailsAfterTheOpenNeverLooksLikeAShortFileNorLetsASaveReplaceIt)
{
    // halvesBytes takes Game A's five records, then Game B's five. In withNew, NEW 950 tops Game A
    // and EEL 100 drops out, while Game B is unchanged.
    const std::string file = halvesBytes({{"ACE", 900}, {"BOB", 700}, {"CAT", 500}, {"DOG", 300}, {"EEL", 100}},
                                         {{"FOX", 800}, {"GNU", 600}, {"HEN", 400}, {"IBX", 200}, {"JAY", 50}});
    const std::string withNew = halvesBytes({{"NEW", 950}, {"ACE", 900}, {"BOB", 700}, {"CAT", 500}, {"DOG", 300}},
                                            {{"FOX", 800}, {"GNU", 600}, {"HEN", 400}, {"IBX", 200}, {"JAY", 50}});
    const std::string zeros(40, '\0');
    // In the 40-byte case the first read returns the whole file, but the read after it gets EIO
    // instead of end-of-file. The load must still fall back to the built-in table. After recovery
    // the save merges NEW into the file's Game A half, and Game B stays zeros.
    const ReadFault cases[] = {
        {"at once", file, 0, true, withNew},
        {"after one record", file, 8, true, withNew},
        {"after half the table", file, 40, true, withNew},
        {"one byte short of the table", file, 79, true, withNew},
        // A short file is read as zeros beyond its end, but only once its end
        // has really been read.
        {"at the end of a 40-byte file", file.substr(0, 40), 40, true, withNew.substr(0, 40) + zeros},
        {"only at the save, after half the table", file, 40, false, withNew},
    };
    for (const ReadFault& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchDir dir;
        writeFile("score.dat", c.content);
        struct stat before;
        ASSERT_EQ(stat("score.dat", &before), 0);
        bytesBeforeReadFault = c.after;
        // Only the start-up cases fail at load. The last case loads normally and meets the fault
        // only when the save reads the file.
        if (c.atStartUp) scoreReadStandIn = failingRead;
        testing::internal::CaptureStderr();
        loadHighScores();
        std::string said = testing::internal::GetCapturedStderr();
        if (c.atStartUp) {
            EXPECT_EQ(tableBytes(), defaultFileBytes) << "the built-in table, not part of the file";
            EXPECT_EQ(countLines(said), 1) << said;
            EXPECT_NE(said.find(strerror(EIO)), std::string::npos) << said;
        } else {
            EXPECT_EQ(tableBytes(), c.content + std::string(80 - c.content.size(), '\0'));
            EXPECT_EQ(said, "");
        }
        EXPECT_EQ(readFile("score.dat"), c.content);

        // A new best Game A score, saved while the file still cannot be read.
        insertHighScore(highScores, gameAHalf, 0, {"NEW", 950});
        const std::string inMemory = tableBytes();
        // From here every case fails the save's read, and that must stop the save from replacing a
        // file it could not read.
        scoreReadStandIn = failingRead;
        testing::internal::CaptureStderr();
        saveHighScores();
        said = testing::internal::GetCapturedStderr();
        // Where start-up already reported the EIO, the save says nothing. Where start-up read the
        // file fine, the save's failure is its one line.
        EXPECT_EQ(countLines(said), c.atStartUp ? 0 : 1) << "said once a session: " << said;
        if (!c.atStartUp) {
            EXPECT_NE(said.find(strerror(EIO)), std::string::npos) << said;
        }
        EXPECT_EQ(readFile("score.dat"), c.content) << "the unread table stays";
        struct stat after;
        ASSERT_EQ(stat("score.dat", &after), 0);
        // The same inode shows the file was neither replaced nor recreated.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(directoryNames(), std::vector<std::string>{"score.dat"});
        EXPECT_EQ(tableBytes(), inMemory) << "the new score stays in memory";

        // Once the file reads again, its own scores stay and the new one joins them.
        useSystemScoreFileIo();
        testing::internal::CaptureStderr();
        saveHighScores();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(readFile("score.dat"), c.saved);
        EXPECT_EQ(tableBytes(), c.saved);
    }
}

int chunkyReads = 0;

// Three bytes at a time, and every other call interrupted by a signal.
ssize_t chunkyRead(int fd, void* data, size_t size)
{
    // The read counterpart of chunkyWrite. The three files check that chunking and EINTR do not
    // move where the table ends. 80 bytes load as they are, 100 load their first 80, and 41 load
    // as 41 bytes plus 39 zeros: fourteen reads, then end-of-file.
    if (++chunkyReads % 2 == 0) {
        errno = EINTR;
        return -1;
    }
    return ::read(fd, data, std::min<size_t>(size, 3));
}

TEST(ScoreFile, ShortAndInterruptedReadsStillReadTheWholeTable)
{
    const std::string file = halvesBytes({{"ACE", 900}, {"BOB", 700}, {"CAT", 500}, {"DOG", 300}, {"EEL", 100}},
                                         {{"FOX", 800}, {"GNU", 600}, {"HEN", 400}, {"IBX", 200}, {"JAY", 50}});
    for (const std::string& content : {file, file + "twenty more bytes..!", file.substr(0, 41)}) {
        ScratchDir dir;
        writeFile("score.dat", content);
        chunkyReads = 0;
        scoreReadStandIn = chunkyRead;
        testing::internal::CaptureStderr();
        loadHighScores();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        const std::string first80 = content.substr(0, 80);
        EXPECT_EQ(tableBytes(), first80 + std::string(80 - first80.size(), '\0')) << content.size() << " bytes";
    }
}

// ---- Links, things that are not files, read-only directories ----

struct NotAFile {
    const char* label;
    void (*make)();
    const char* said;    // what the one line on stderr says
    const char* notSaid; // a library message that would not explain it
};

// Uses lstat, so a link reports as S_IFLNK rather than the type of what it leads to. Gives 0 when
// nothing has that name.
mode_t typeOf(const char* name)
{
    struct stat info;
    return lstat(name, &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

// Gives "" when the name is missing or is not a link. The zeroed buffer ends what readlink leaves
// unterminated, and targets of 255 bytes or more are cut short.
std::string linkOf(const char* name)
{
    char target[256] = {};
    return readlink(name, target, sizeof target - 1) < 0 ? "" : target;
}

TEST(ScoreFile, SomethingThatIsNotAFileIsNeverReplacedAndReportedOnce)
{
    // /dev/null is reached through a link, so the check must look at what the link leads to. A
    // link to itself makes opening fail with ELOOP, but the complaint must describe the loop in
    // words, not give the ELOOP text.
    const NotAFile cases[] = {
        {"a FIFO", [] { mkfifo("score.dat", 0644); }, "score.dat is a named pipe (FIFO)", strerror(EINVAL)},
        {"a link to a device", [] { symlink("/dev/null", "score.dat"); }, "score.dat is a device", strerror(EINVAL)},
        {"a dangling link", [] { symlink("elsewhere.dat", "score.dat"); },
         "score.dat is a link to elsewhere.dat, which does not exist", strerror(EEXIST)},
        {"a link to itself", [] { symlink("score.dat", "score.dat"); }, "leads round in a loop", strerror(ELOOP)},
        {"a directory", [] { mkdir("score.dat", 0755); }, "score.dat is a directory", strerror(EISDIR)},
    };
    for (const NotAFile& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchDir dir;
        c.make();
        const mode_t type = typeOf("score.dat");
        const std::string link = linkOf("score.dat");
        testing::internal::CaptureStderr();
        loadHighScores();
        EXPECT_EQ(tableBytes(), defaultFileBytes);
        highScores[0] = {"NEW", 777};
        const std::string kept = tableBytes();
        // Two saves after start-up's complaint, and the count of one line covers all three calls.
        // The game must remember, for the session, that it has already reported this.
        saveHighScores();
        saveHighScores();
        const std::string complaint = testing::internal::GetCapturedStderr();
        EXPECT_EQ(countLines(complaint), 1) << complaint;
        EXPECT_NE(complaint.find(c.said), std::string::npos) << complaint;
        EXPECT_EQ(complaint.find(c.notSaid), std::string::npos) << complaint;
        EXPECT_EQ(tableBytes(), kept) << "the scores stay for the session";
        EXPECT_EQ(typeOf("score.dat"), type);
        EXPECT_EQ(linkOf("score.dat"), link);
        EXPECT_EQ(directoryNames(), std::vector<std::string>{"score.dat"});
    }

    // One that takes the file's place while the game runs is said once too.
    ScratchDir dir;
    writeFile("score.dat", defaultFileBytes);
    loadHighScores();
    unlink("score.dat");
    // A FIFO swapped in after a good load. The save must spot it on its own and still report only
    // once across two saves. Opening a FIFO for writing without O_NONBLOCK would block until a
    // reader came, so the test would hang rather than fail.
    mkfifo("score.dat", 0644);
    testing::internal::CaptureStderr();
    saveHighScores();
    saveHighScores();
    const std::string complaint = testing::internal::GetCapturedStderr();
    EXPECT_EQ(countLines(complaint), 1) << complaint;
    EXPECT_NE(complaint.find("named pipe"), std::string::npos) << complaint;
    EXPECT_EQ(typeOf("score.dat"), S_IFIFO);
}

TEST(ScoreFile, ASaveThroughALinkReplacesTheFileItLeadsTo)
{
    struct LinkCase {
        const char* label;
        bool absolute;
        bool chain; // score.dat -> middle.dat -> keep/real.dat
    };
    for (const LinkCase& c : {LinkCase{"relative", false, false}, LinkCase{"absolute", true, false},
                              LinkCase{"a link to a link", false, true}}) {
        SCOPED_TRACE(c.label);
        ScratchDir dir;
        mkdir("keep", 0755);
        writeFile("keep/real.dat", defaultFileBytes);
        // The mode of the target, checked after the save, shows that the replacement keeps the
        // target's permissions, not those of the link.
        chmod("keep/real.dat", 0640);
        // With absolute, the link holds the scratch directory's full path. The save must resolve
        // it either way.
        const std::string real = c.absolute ? dir.path() + "/keep/real.dat" : "keep/real.dat";
        if (c.chain) {
            ASSERT_EQ(symlink(real.c_str(), "middle.dat"), 0);
            ASSERT_EQ(symlink("middle.dat", "score.dat"), 0);
        } else {
            ASSERT_EQ(symlink(real.c_str(), "score.dat"), 0);
        }
        const std::vector<std::string> names = directoryNames();
        testing::internal::CaptureStderr();
        loadHighScores();
        highScores[3] = {"LNK", 350};
        saveHighScores();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(readFile("keep/real.dat"), tableBytes());
        // The links themselves are unchanged. Only the file at the end of the chain gets new
        // bytes.
        EXPECT_EQ(linkOf("score.dat"), c.chain ? "middle.dat" : real);
        struct stat info;
        ASSERT_EQ(stat("keep/real.dat", &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
        EXPECT_EQ(directoryNames(), names);
        // directoryNames lists the working directory, so the test enters keep to list it and
        // returns by the full path.
        chdir("keep");
        EXPECT_EQ(directoryNames(), std::vector<std::string>{"real.dat"}) << "no temporary file beside the target";
        chdir(dir.path().c_str());
    }
}

// root writes into a read-only directory, so as root the save runs in a
// child process with an ordinary user's ids, where the directory really
// refuses the temporary file.
struct ReadOnlyDirCase {
    const char* label;
    std::string content;
    size_t faultAfter; // the rewrite fails after this many bytes; 80 = no fault
};

// The directory becomes 0555 after the file is written. score.dat then exists and is writable, but
// no new name can be made beside it, so the save must write over the same inode.
void saveInPlace(const ReadOnlyDirCase& c, const std::string& expected, bool complains)
{
    ScratchDir dir;
    writeFile("score.dat", c.content);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(dir.path().c_str(), playerId, playerId), 0);
        ASSERT_EQ(chown("score.dat", playerId, playerId), 0);
    }
    chmod("score.dat", 0644);
    chmod(dir.path().c_str(), 0555);
    struct stat before;
    ASSERT_EQ(stat("score.dat", &before), 0);
    bytesBeforeFault = c.faultAfter;
    faultError = ENOSPC;
    if (c.faultAfter < 80) scoreWriteStandIn = faultyWrite;
    testing::internal::CaptureStderr();
    runAsPlayer(true, startUpAndSave);
    const std::string complaint = testing::internal::GetCapturedStderr();
    EXPECT_EQ(readFile("score.dat"), expected);
    EXPECT_EQ(countLines(complaint), complains ? 1 : 0) << complaint;
    if (complains) {
        // The failed in-place save's one line names both the refused new file (EACCES) and the
        // write's ENOSPC.
        EXPECT_NE(complaint.find(strerror(EACCES)), std::string::npos) << complaint;
        EXPECT_NE(complaint.find(strerror(ENOSPC)), std::string::npos) << complaint;
    }
    struct stat after;
    ASSERT_EQ(stat("score.dat", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, written over";
    EXPECT_EQ(directoryNames(), std::vector<std::string>{"score.dat"});
}

TEST(ScoreFile, InAReadOnlyDirectoryAWritableFileIsWrittenOverInPlace)
{
    // newBytes is what startUpAndSave leaves in memory: the built-in table with record 0 as NEW
    // 777 and record 9 as ZZZ -3.
    HighScoreTable saved;
    std::memcpy(saved, defaultHighScores, sizeof saved);
    saved[0] = {"NEW", 777};
    saved[9] = {"ZZZ", -3};
    const std::string newBytes = fileBytesOf(saved);
    const std::string longer = defaultFileBytes + "twenty more bytes..!";

    saveInPlace({"80 bytes", defaultFileBytes, 80}, newBytes, false);
    saveInPlace({"100 bytes: shortened to 80 after the write", longer, 80}, newBytes, false);
    // No truncation first: a write that fails half-way leaves 80 bytes, the
    // new start over the old end, and says so.
    saveInPlace({"the write fails after 40 bytes", defaultFileBytes, 40},
                newBytes.substr(0, 40) + defaultFileBytes.substr(40), true);
}

TEST(ScoreFile, StartUpRemovesOnlyTheGamesOwnStaleTemporaryFiles)
{
    ScratchDir dir;
    writeFile("score.dat", defaultFileBytes);
    // The game treats a name as its own only when it is the exact prefix followed by exactly six
    // letters or digits. Each kept name misses that pattern in one way: another stem, a hyphen,
    // too few or too many characters, a suffix, or not being a regular file.
    const std::vector<std::string> stale = {"score.dat.bigtop-save.a1B2c3", "score.dat.bigtop-save.ZZZZZZ"};
    std::vector<std::string> kept = {
        "score.dat",
        // A player's own files, and an older version's temporary file, whose
        // name a player could have chosen as well.
        "score.dat.backup",
        "score.dat.2024v1",
        "score.dat.a1B2c3",
        "myscore.dat.bigtop-save.abcdef",
        // Near misses of the game's own pattern.
        "score.dat.bigtop-save.ab-12c",
        "score.dat.bigtop-save.abc",
        "score.dat.bigtop-save.abcdefg",
        "score.dat.bigtop-save.a1B2c3.bak",
        "score.dat.bigtop-save.dir123",
        "score.dat.bigtop-save.lnk123",
    };
    // The kept names are sorted to match the sorted list that directoryNames gives.
    std::sort(kept.begin(), kept.end());
    for (const std::string& name : stale) writeFile(name.c_str(), "half a table");
    for (const std::string& name : kept) {
        if (name == "score.dat.bigtop-save.dir123") {
            mkdir(name.c_str(), 0755);
        } else if (name == "score.dat.bigtop-save.lnk123") {
            symlink("score.dat", name.c_str());
        } else if (name != "score.dat") {
            writeFile(name.c_str(), "not ours");
        }
    }
    testing::internal::CaptureStderr();
    loadHighScores();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(directoryNames(), kept);
    EXPECT_EQ(tableBytes(), defaultFileBytes);

    // Through a link, beside the file it leads to as well.
    mkdir("keep", 0755);
    writeFile("keep/real.dat", defaultFileBytes);
    writeFile("keep/score.dat.bigtop-save.QQQQQQ", "half a table");
    writeFile("keep/score.dat.backup", "not ours");
    writeFile("keep/score.dat.qq", "not ours");
    // Once score.dat is a link, cleanup happens in the target's directory keep. There only the
    // name with the game's pattern goes, and score.dat.backup and score.dat.qq stay.
    unlink("score.dat");
    symlink("keep/real.dat", "score.dat");
    loadHighScores();
    chdir("keep");
    EXPECT_EQ(directoryNames(), (std::vector<std::string>{"real.dat", "score.dat.backup", "score.dat.qq"}));
    chdir(dir.path().c_str());
}

TEST(ScoreFile, StartUpsCleanUpKnowsEveryNameMkstempMakesAndNoOther)
{
    // mkstemp fills its six places with letters and digits, any of them in
    // any place; a stale file of every such name goes.
    const std::string prefix = "score.dat.bigtop-save.";
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const std::string base = "q7Rm2x";
    std::set<std::string> stale;
    // Puts each alphabet character into each of the six places, and also adds a name of six copies
    // of it. The 372 one-place variants shrink to 367, because the six where the character already
    // stands in that place all give base itself. Adding the 62 repeated names makes 429 stale
    // files.
    for (const char c : alphabet) {
        for (size_t place = 0; place < base.size(); ++place) {
            std::string name = prefix + base;
            name[prefix.size() + place] = c;
            stale.insert(name);
        }
        stale.insert(prefix + std::string(6, c));
    }
    // One character off in any place: the neighbours of each range ('/',
    // below '0', is in no file name), the other characters a portable file
    // name may hold, a space and a byte above ASCII.
    std::set<std::string> kept = {"score.dat"};
    // Ten characters each replace one of the six places, giving 60 names. The list is : @ [ ` { -
    // _ . a space and \xff.
    for (const char c : std::string(":@[`{-_. \xff")) {
        for (size_t place = 0; place < base.size(); ++place) {
            std::string name = prefix + base;
            name[prefix.size() + place] = c;
            kept.insert(name);
        }
    }
    for (const std::string& name : std::vector<std::string>{
             prefix + "q7Rm2",               // one short
             prefix + "q7Rm2xy",             // one long
             prefix + "q7Rm2x.bak",          // a copy of one
             prefix,                         // nothing after the prefix
             "score.dat.bigtop-save-q7Rm2x", // the prefix's last character
             "Score.dat.bigtop-save.q7Rm2x", // and its first
             "score.dat.bigtop-sav.q7Rm2xy",
             "xscore.dat.bigtop-save.q7Rm2x",
             "score.dat.q7Rm2x",
             "score.dat.backup",
         }) {
        kept.insert(name);
    }
    ScratchDir dir;
    writeFile("score.dat", defaultFileBytes);
    for (const std::string& name : stale) writeFile(name.c_str(), "half a table");
    for (const std::string& name : kept) {
        if (name != "score.dat") writeFile(name.c_str(), "not ours");
    }
    // Things that are not regular files stay even under the game's own names.
    const std::vector<std::string> notFiles = {prefix + "DIR123", prefix + "LNK123", prefix + "GON123",
                                               prefix + "FIF123"};
    ASSERT_EQ(mkdir(notFiles[0].c_str(), 0755), 0);
    ASSERT_EQ(symlink("score.dat", notFiles[1].c_str()), 0);
    // A dangling link under the game's own pattern. It must stay even though following it finds
    // nothing.
    ASSERT_EQ(symlink("gone.dat", notFiles[2].c_str()), 0);
    ASSERT_EQ(mkfifo(notFiles[3].c_str(), 0644), 0);
    kept.insert(notFiles.begin(), notFiles.end());
    // Every name is distinct, so before start-up the directory holds exactly the stale and kept
    // names. This confirms the set arithmetic above.
    ASSERT_EQ(directoryNames().size(), stale.size() + kept.size());

    testing::internal::CaptureStderr();
    loadHighScores();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(directoryNames(), std::vector<std::string>(kept.begin(), kept.end()));
    EXPECT_EQ(readFile("score.dat"), defaultFileBytes);
    EXPECT_EQ(readFile(notFiles[1].c_str()), std::nullopt);
    // The link still points at score.dat: start-up neither removed it nor rewrote it.
    EXPECT_EQ(linkOf(notFiles[1].c_str()), "score.dat");
    EXPECT_EQ(tableBytes(), defaultFileBytes);
}

TEST(ScoreFile, AFileThatCannotBeReadWhenSavingIsLeftAsItIs)
{
    // Readable at start-up, unreadable (writable only) by the time of a
    // save, readable again for the next: the first save leaves it alone and
    // says why once, the second puts both scores in.
    ScratchDir dir;
    writeFile("score.dat", defaultFileBytes);
    handToPlayer(dir);
    // The GameCopy child keeps its session state across commands. That lets the test change the
    // file's mode between the load and the saves.
    GameCopy player(asPlayer());
    EXPECT_EQ(player.load(), defaultFileBytes);
    chmod("score.dat", 0200);
    // ONE 450 goes second in Game A and the fifth built-in record drops off. builtInHalf stays as
    // Game B.
    const std::string kept =
        halvesBytes({{"KUV", 500}, {"ONE", 450}, {"DZO", 400}, {"WEP", 300}, {"MYT", 200}}, builtInHalf);
    EXPECT_EQ(player.enter(gameAHalf, "ONE", 450), kept) << "kept in memory";
    // TWO 50 earns no place, since the lowest is 200. Nothing is saved and stderr stays at one
    // line.
    EXPECT_EQ(player.enter(gameAHalf, "TWO", 50), kept) << "no place: nothing saved";
    const std::string complaint = player.said();
    EXPECT_EQ(countLines(complaint), 1) << complaint;
    EXPECT_NE(complaint.find("score.dat"), std::string::npos) << complaint;
    EXPECT_NE(complaint.find(strerror(EACCES)), std::string::npos) << complaint;
    EXPECT_NE(complaint.find("kept until the game ends"), std::string::npos) << complaint;
    chmod("score.dat", 0644);
    EXPECT_EQ(readFile("score.dat"), defaultFileBytes);

    const std::string both =
        halvesBytes({{"KUV", 500}, {"ONE", 450}, {"DZO", 400}, {"TWO", 350}, {"WEP", 300}}, builtInHalf);
    // The file reads again. TWO 350 enters fourth and MYT 200 drops out, and this save also writes
    // ONE, which the failed save had kept only in memory.
    EXPECT_EQ(player.enter(gameAHalf, "TWO", 350), both);
    EXPECT_EQ(player.said(), "");
    EXPECT_EQ(readFile("score.dat"), both);
    // finish returns "" only for a clean exit with SIGXFSZ back at its default action.
    EXPECT_EQ(player.finish(), "");
}

// ---- A file-size limit below the table's 80 bytes ----

struct SizeLimitCase {
    const char* label;
    bool fileThere;
    mode_t dirMode; // 0555: no new file beside it, so a save writes in place
    int lines;      // on stderr, start-up and the save together
};

TEST(ScoreFile, AFileSizeLimitBelowTheTableFailsTheSaveAndKeepsTheOldTable)
{
    // Where a file exists, only the failed save complains. On a first start, the create at
    // start-up and the later save each fail, one line each.
    const SizeLimitCase cases[] = {
        {"a new file beside it", true, 0755, 1},
        {"in place, in a read-only directory", true, 0555, 1},
        {"the first start", false, 0755, 2},
    };
    CopySetup limited = asPlayer();
    // 60 bytes is below the 80-byte table, so writing past byte 60 must fail with EFBIG rather
    // than kill the copy with SIGXFSZ. That means the game may not leave SIGXFSZ at its default
    // while it writes, and must restore it afterwards, which finish checks.
    limited.fileSizeLimit = 60;
    for (const SizeLimitCase& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchDir dir;
        if (c.fileThere) writeFile("score.dat", defaultFileBytes);
        handToPlayer(dir);
        chmod(dir.path().c_str(), c.dirMode);
        struct stat before = {};
        // With no file, stat fails and before stays zeroed. It is compared only when the file was
        // there.
        stat("score.dat", &before);

        GameCopy player(limited);
        EXPECT_EQ(player.load(), defaultFileBytes);
        EXPECT_EQ(player.enter(gameAHalf, "ONE", 450),
                  halvesBytes({{"KUV", 500}, {"ONE", 450}, {"DZO", 400}, {"WEP", 300}, {"MYT", 200}}, builtInHalf))
            << "kept in memory";
        const std::string complaint = player.said();
        EXPECT_EQ(player.finish(), "") << "no death by SIGXFSZ, and it is not left ignored";
        EXPECT_EQ(countLines(complaint), c.lines) << complaint;
        EXPECT_NE(complaint.find(strerror(EFBIG)), std::string::npos) << complaint;
        if (c.fileThere) {
            EXPECT_EQ(readFile("score.dat"), defaultFileBytes) << "the old table, whole";
            struct stat after = {};
            stat("score.dat", &after);
            // The same inode, with the old bytes whole, means neither a replacement nor a partial
            // write in place reached score.dat.
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(directoryNames(), std::vector<std::string>{"score.dat"});
        } else {
            EXPECT_TRUE(directoryNames().empty()) << "no short file left behind";
        }
    }
}

} // namespace

// The bytes of score.dat parsed from memory, as start-up reads the file: the
// first 80 bytes count, a shorter buffer leaves zeros beyond its end.
TEST(ScoreBytes, ParsingAByteBufferReadsLikeAFileOfThoseBytes)
{
    // The record used throughout: name ABC, then the score 0x01020304 in little-endian order.
    const std::string record = "ABC\0\x04\x03\x02\x01"s;
    const std::string zeros(80, '\0');
    struct Case {
        const char* label;
        std::string bytes;
        std::string table;
    };
    const Case cases[] = {
        {"empty", "", zeros},
        {"half a record", record.substr(0, 5), record.substr(0, 5) + zeros.substr(5)},
        {"one record", record, record + zeros.substr(8)},
        {"the whole file", defaultFileBytes, defaultFileBytes},
        {"longer than a file", defaultFileBytes + "XYZ\0\x01\0\0\0"s, defaultFileBytes},
    };
    for (const Case& c : cases) {
        // Resets the table to the built-in one first. Zeros in an expected table then prove that
        // parseHighScores clears what the buffer does not cover, rather than leaving earlier
        // values.
        std::memcpy(highScores, defaultHighScores, sizeof highScores);
        // For "half a record", 5 bytes give the name ABC, its NUL and the score's low byte 0x04,
        // and every byte after them reads as zero.
        parseHighScores(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(tableBytes(), c.table) << c.label;
    }
}
