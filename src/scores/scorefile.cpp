// score.dat on disk: start-up's read, and a save that never leaves a
// table half-written, taking turns with other copies of the game.
#include "scores/scorefile.h"

#include "scores/highscores.h"
#include "scores/scoreformat.h"
#include "scores/scoremerge.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// What score.dat held when this copy of the game last read or wrote it (the
// built-in table when it read none). Whatever else the file holds at a save
// was put there by someone else meanwhile, usually another copy of the game.
HighScoreTable tableAsLastSeen = {};

// One line on stderr; the game goes on either way.
void reportFileProblem(const char* what, int error, const char* outcome)
{
    std::fprintf(stderr, "bigtop: cannot %s %s: %s; %s\n", what, scoreFileName, std::strerror(error), outcome);
}

constexpr const char* keptInMemory = "the scores are kept until the game ends";
constexpr const char* builtInTable = "playing with the built-in table";

// [D11] [D12] A score.dat that no save may replace (not a file, or a file that could not
// be read) is said once a session, as every save would otherwise say it again.
bool leftAloneReported = false;

bool firstReportOfALeftAloneFile()
{
    if (leftAloneReported) return false;
    leftAloneReported = true;
    return true;
}

void reportUnusable(const char* what, const char* outcome)
{
    if (!firstReportOfALeftAloneFile()) return;
    std::fprintf(stderr, "bigtop: %s is %s, so it is left as it is; %s\n", scoreFileName, what, outcome);
}

// Its scores may be worth more than anything this copy could write there.
void reportUnreadable(const char* when, int error, const char* outcome)
{
    if (!firstReportOfALeftAloneFile()) return;
    std::fprintf(stderr, "bigtop: cannot read %s%s: %s, so it is left as it is; %s\n", scoreFileName, when,
                 std::strerror(error), outcome);
}

// [D16] A write past a file-size limit (RLIMIT_FSIZE) would end the game with
// SIGXFSZ; ignored, the write fails with EFBIG like any failed write. The old
// disposition comes back afterwards: a launcher started later inherits it.
class FileSizeSignalIgnored {
  public:
    FileSizeSignalIgnored()
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &previous_);
    }
    ~FileSizeSignalIgnored() { sigaction(SIGXFSZ, &previous_, nullptr); }
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

  private:
    struct sigaction previous_ = {};
};

// Writes all of `size` bytes, through short writes and interruptions. On
// failure errno says why; a write that makes no progress counts as a full medium.
bool writeWhole(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = scoreFileWrite(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Writes the table to a freshly created file and makes it durable; closes fd.
bool fillNewFile(int fd, const HighScoreTable& table)
{
    FileBytes bytes;
    encodeTable(table, bytes);
    bool ok = writeWhole(fd, bytes, sizeof bytes) && fsync(fd) == 0;
    const int error = errno;
    if (close(fd) != 0 && ok) return false;
    errno = error;
    return ok;
}

// So that a rename or a new name in the directory survives a power cut too.
void syncDirectory(const char* path)
{
    const int dir = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    fsync(dir);
    close(dir);
}

// Only when no file exists at all: a file that appears meanwhile is kept.
void createDefaultFile()
{
    const FileSizeSignalIgnored noSignal;
    const int fd = open(scoreFileName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        reportFileProblem("create", errno, keptInMemory);
        return;
    }
    if (!fillNewFile(fd, defaultHighScores)) {
        // The file is ours and incomplete: better no file than a short one.
        const int error = errno;
        unlink(scoreFileName);
        reportFileProblem("write", error, keptInMemory);
        return;
    }
    syncDirectory(".");
}

// Reads up to 80 bytes into `bytes`; `got` says how many came.
bool readUpTo80(int fd, FileBytes& bytes, size_t& got)
{
    got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = scoreFileRead(fd, bytes + got, sizeof bytes - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return true;
}

enum class Read : uint8_t {
    Table,    // read into the table; `info` describes the file
    Missing,  // no file there (any more)
    NotAFile, // `info` says what is there instead
    Failed    // errno says why
};

// [D08] Read-only: a file the player cannot write still shows its scores, and
// nothing here can shorten or overwrite it. Non-blocking, in case a pipe has
// taken the file's place meanwhile.
Read readScoreFile(const char* path, HighScoreTable& table, struct stat& info)
{
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? Read::Missing : Read::Failed;
    FileBytes bytes = {};
    size_t got = 0;
    Read result = Read::Table;
    const bool looked = fstat(fd, &info) == 0;
    if (looked && !S_ISREG(info.st_mode)) {
        result = Read::NotAFile;
    } else if (!looked || !readUpTo80(fd, bytes, got)) {
        result = Read::Failed;
    }
    const int error = errno;
    close(fd);
    errno = error;
    if (result == Read::Table) parseTable(bytes, got, table);
    return result;
}

// What stands at score.dat, followed through symbolic links.
enum class Found : uint8_t {
    Nothing,  // no score.dat at all
    File,     // a regular file, at `target`
    Unusable, // something no save may replace; `what` says what it is
    Failed    // could not be looked at; errno says why
};

struct ScoreFile {
    char target[PATH_MAX]; // score.dat, or the file its link leads to
    char what[PATH_MAX + 64];
};

const char* kindOf(mode_t mode)
{
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

Found findScoreFile(ScoreFile& file)
{
    std::snprintf(file.target, sizeof file.target, "%s", scoreFileName);
    file.what[0] = '\0';
    struct stat info;
    if (lstat(scoreFileName, &info) != 0) return errno == ENOENT ? Found::Nothing : Found::Failed;
    if (S_ISLNK(info.st_mode) && realpath(scoreFileName, file.target) == nullptr) {
        const int error = errno;
        if (error != ENOENT && error != ELOOP) return Found::Failed;
        char leadsTo[PATH_MAX] = {};
        if (readlink(scoreFileName, leadsTo, sizeof leadsTo - 1) < 0) leadsTo[0] = '\0';
        std::snprintf(file.what, sizeof file.what,
                      error == ENOENT ? "a link to %s, which does not exist"
                                      : "a link to %s that leads round in a loop",
                      leadsTo);
        return Found::Unusable;
    }
    if (stat(file.target, &info) != 0) return Found::Failed;
    if (!S_ISREG(info.st_mode)) {
        std::snprintf(file.what, sizeof file.what, "%s", kindOf(info.st_mode));
        return Found::Unusable;
    }
    return Found::File;
}

// The directory a file lies in, for its temporary file and the sync.
void directoryOf(const char* path, char (&dir)[PATH_MAX])
{
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        std::snprintf(dir, sizeof dir, ".");
    } else if (slash == path) {
        std::snprintf(dir, sizeof dir, "/");
    } else {
        std::snprintf(dir, sizeof dir, "%.*s", static_cast<int>(slash - path), path);
    }
}

constexpr char temporaryPrefix[] = "score.dat.bigtop-save.";

// mkstemp's names after our prefix: six letters or digits. The prefix says
// whose the file is, so no player's score.dat.backup ever matches.
bool isOurTemporaryName(const char* name)
{
    constexpr size_t prefix = sizeof temporaryPrefix - 1;
    return std::strncmp(name, temporaryPrefix, prefix) == 0 && isMkstempTail(name + prefix);
}

// [D13] A save killed between its temporary file and the rename leaves the file
// behind; only regular files of exactly our pattern go. A save under way
// holds the directory's lock, and then nothing is removed: a later start
// does it, without ever waiting here.
void removeStaleTemporaryFiles(const char* path)
{
    const int locked = lockDirectory(path, LOCK_EX | LOCK_NB);
    if (locked < 0) return;
    removeLeftoverFiles(locked, isOurTemporaryName);
    close(locked);
}

// [D15] The new file takes the old one's owner, group and permission bits. Only
// root may give a file to another user (and the owner only to a group of
// its own); where that is refused, false.
bool giveOldOwnerAndMode(int fd, const struct stat& old)
{
    return fchown(fd, old.st_uid, old.st_gid) == 0 && fchmod(fd, old.st_mode & 07777) == 0;
}

// The mode a plain create would give.
mode_t newFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// [D10] The fallback when no new file can replace score.dat as it is (a read-only
// directory, or a new file that could not keep the old one's owner): the 80
// bytes written over the old ones, no truncation first, then synced. It never
// starts what a file-size limit or a full medium would cut short; only a
// failure half-way can leave a mixed table.
bool rewriteInPlace(const char* path)
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < scoreFileSize) {
        errno = EFBIG;
        return false;
    }
    const int fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    FileBytes bytes;
    encodeTable(highScores, bytes);
    // Checked again on the open file, in case something took its place.
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!ok) errno = EINVAL;
    // A shorter file gets its room first: zeros beyond its end read as
    // before, and the write then needs no new space.
    if (ok && info.st_size < static_cast<off_t>(scoreFileSize)) {
        const int error = posix_fallocate(fd, 0, scoreFileSize);
        ok = error != ENOSPC && error != EDQUOT && error != EFBIG;
        if (!ok) errno = error;
    }
    ok = ok && writeWhole(fd, bytes, sizeof bytes) && ftruncate(fd, scoreFileSize) == 0 && fsync(fd) == 0;
    const int error = errno;
    if (close(fd) != 0 && ok) return false;
    errno = error;
    return ok;
}

// The save itself, with the directory locked (where it could be) against
// other copies' saves and clean-ups.
void saveTakingTurns(const ScoreFile& file, const char* dir, bool exists)
{
    // The file as it is now: another copy may have saved since this one
    // last read it. A file that cannot be read is never replaced.
    struct stat old = {};
    HighScoreTable onDisk;
    if (exists) {
        const Read read = readScoreFile(file.target, onDisk, old);
        if (read == Read::NotAFile) {
            reportUnusable(kindOf(old.st_mode), keptInMemory);
            return;
        }
        if (read == Read::Failed) {
            reportUnreadable(" to save into it", errno, keptInMemory);
            return;
        }
        exists = read == Read::Table;
    }
    // A file the player has made read-only stays as it is.
    if (exists && access(file.target, W_OK) != 0) {
        reportFileProblem("save", errno, keptInMemory);
        return;
    }
    if (exists) {
        takeInScoresSavedMeanwhile(highScores, tableAsLastSeen, onDisk);
        std::memcpy(tableAsLastSeen, onDisk, sizeof tableAsLastSeen);
    }

    // [D08] [D09] The new table goes to a new file beside the old one (beside the file a
    // link leads to, so the link stays) and replaces it in one rename: a
    // failure at any point leaves the old file whole.
    char tempName[PATH_MAX + 32];
    std::snprintf(tempName, sizeof tempName, "%s/%sXXXXXX", dir, temporaryPrefix);
    const int fd = mkstemp(tempName);
    const char* noNewFile = fd < 0 ? "no new file can be made beside it" : nullptr;
    int error = errno;
    if (fd >= 0 && exists && !giveOldOwnerAndMode(fd, old)) {
        noNewFile = "a new file cannot keep its owner and group";
        error = errno;
        close(fd);
        unlink(tempName);
    }
    if (noNewFile != nullptr) {
        if (!exists) {
            reportFileProblem("save", error, keptInMemory);
        } else if (rewriteInPlace(file.target)) {
            std::memcpy(tableAsLastSeen, highScores, sizeof tableAsLastSeen);
        } else {
            std::fprintf(stderr, "bigtop: cannot save %s: %s (%s), and writing over it in place failed (%s); %s\n",
                         scoreFileName, noNewFile, std::strerror(error), std::strerror(errno), keptInMemory);
        }
        return;
    }
    if (!exists) fchmod(fd, newFileMode());
    if (!fillNewFile(fd, highScores) || rename(tempName, file.target) != 0) {
        error = errno;
        unlink(tempName);
        reportFileProblem("save", error, keptInMemory);
        return;
    }
    std::memcpy(tableAsLastSeen, highScores, sizeof tableAsLastSeen);
    syncDirectory(dir);
}

} // namespace

// [D14] Copies of the game saving in one directory take turns: each save holds an
// exclusive flock on the directory, which unlike the file keeps its identity
// across the rename, from before it reads the file until its temporary file
// is renamed or gone. Returns the locked directory's descriptor, or -1 when
// it cannot be opened or locked (no read permission, a file system without
// flock); the save then goes ahead unlocked.
bool isMkstempTail(const char* tail)
{
    for (int i = 0; i < 6; ++i) {
        const char c = tail[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return tail[6] == '\0';
}

void removeLeftoverFiles(int lockedDir, bool (*isLeftover)(const char* name))
{
    const int listing = dup(lockedDir);
    DIR* dir = listing < 0 ? nullptr : fdopendir(listing);
    if (dir == nullptr) {
        if (listing >= 0) close(listing);
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        if (!isLeftover(entry->d_name)) continue;
        struct stat info;
        if (fstatat(lockedDir, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
            unlinkat(lockedDir, entry->d_name, 0);
        }
    }
    closedir(dir);
}

int lockDirectory(const char* path, int how)
{
    const int dir = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return -1;
    int locked;
    while ((locked = flock(dir, how)) != 0 && errno == EINTR) {}
    if (locked == 0) return dir;
    close(dir);
    return -1;
}

void loadHighScores()
{
    std::memset(highScores, 0, sizeof highScores);
    std::memcpy(tableAsLastSeen, defaultHighScores, sizeof tableAsLastSeen);
    leftAloneReported = false;

    ScoreFile file = {};
    const Found found = findScoreFile(file);
    const int lookError = errno;
    removeStaleTemporaryFiles(".");
    if (found == Found::File && std::strcmp(file.target, scoreFileName) != 0) {
        char dir[PATH_MAX];
        directoryOf(file.target, dir);
        removeStaleTemporaryFiles(dir);
    }
    if (found != Found::File) {
        std::memcpy(highScores, defaultHighScores, sizeof highScores);
        if (found == Found::Nothing) {
            createDefaultFile();
        } else if (found == Found::Unusable) {
            reportUnusable(file.what, builtInTable);
        } else {
            reportFileProblem("read", lookError, builtInTable);
        }
        return;
    }

    struct stat info;
    const Read read = readScoreFile(scoreFileName, highScores, info);
    if (read == Read::Table) {
        std::memcpy(tableAsLastSeen, highScores, sizeof tableAsLastSeen);
        return;
    }
    // Something is there that we cannot use: play with the defaults and leave
    // it exactly as it is.
    const int error = errno;
    std::memcpy(highScores, defaultHighScores, sizeof highScores);
    if (read == Read::Missing) {
        createDefaultFile();
    } else if (read == Read::NotAFile) {
        reportUnusable(kindOf(info.st_mode), builtInTable);
    } else {
        reportUnreadable("", error, "playing with the built-in table, and new scores are kept until the game ends");
    }
}

void saveHighScores()
{
    const FileSizeSignalIgnored noSignal;
    ScoreFile file = {};
    Found found = findScoreFile(file);
    char dir[PATH_MAX];
    directoryOf(file.target, dir);
    // Waits while another copy saves; what is there is looked at again after.
    const bool toSave = found == Found::File || found == Found::Nothing;
    const int locked = toSave ? lockDirectory(dir, LOCK_EX) : -1;
    if (locked >= 0) {
        found = findScoreFile(file);
        directoryOf(file.target, dir);
    }
    if (found == Found::Failed) {
        reportFileProblem("save", errno, keptInMemory);
    } else if (found == Found::Unusable) {
        reportUnusable(file.what, keptInMemory);
    } else {
        saveTakingTurns(file, dir, found == Found::File);
    }
    if (locked >= 0) close(locked);
}
