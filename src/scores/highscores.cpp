#include "scores/highscores.h"

#include "gfx/render.h"
#include "platform/platform.h"
#include "rules/playfield.h"
#include "scores/scorefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

HighScoreTable highScores = {};
const HighScoreTable defaultHighScores = {
    {"KUV", 500}, {"DZO", 400}, {"WEP", 300}, {"MYT", 200}, {" QN", 100},
    {"KUV", 500}, {"DZO", 400}, {"WEP", 300}, {"MYT", 200}, {" QN", 100},
};

ScoreFileWrite scoreFileWrite = ::write;

namespace {

using FileBytes = uint8_t[scoreFileSize];

// The file is ten records of a 4-byte name and a little-endian 32-bit score,
// whatever the machine's own byte order and struct layout.
void encodeTable(const HighScoreTable& table, FileBytes& bytes)
{
    for (int i = 0; i < highScoreCount; ++i) {
        uint8_t* record = bytes + 8 * i;
        std::memcpy(record, table[i].name, 4);
        const uint32_t score = static_cast<uint32_t>(table[i].score);
        for (int k = 0; k < 4; ++k) record[4 + k] = static_cast<uint8_t>(score >> (8 * k));
    }
}

void decodeTable(const FileBytes& bytes, HighScoreTable& table)
{
    for (int i = 0; i < highScoreCount; ++i) {
        const uint8_t* record = bytes + 8 * i;
        std::memcpy(table[i].name, record, 4);
        uint32_t score = 0;
        for (int k = 0; k < 4; ++k) score |= static_cast<uint32_t>(record[4 + k]) << (8 * k);
        table[i].score = static_cast<int32_t>(score);
    }
}

// One line on stderr; the game goes on either way.
void reportFileProblem(const char* what, int error, const char* outcome)
{
    std::fprintf(stderr, "bigtop: cannot %s %s: %s; %s\n", what, scoreFileName, std::strerror(error), outcome);
}

constexpr const char* keptInMemory = "the scores are kept until the game ends";
constexpr const char* builtInTable = "playing with the built-in table";

// Something other than a file stands at score.dat: said once a session, as
// every save would otherwise say it again.
bool unusableReported = false;

void reportUnusable(const char* what, const char* outcome)
{
    if (unusableReported) return;
    unusableReported = true;
    std::fprintf(stderr, "bigtop: %s is %s, so it is left as it is; %s\n", scoreFileName, what, outcome);
}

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
        const ssize_t n = read(fd, bytes + got, sizeof bytes - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return true;
}

// The permission bits a new score.dat gets: those of the file it replaces,
// else what a plain create would give.
mode_t newFileMode(const char* path)
{
    struct stat old;
    if (stat(path, &old) == 0 && S_ISREG(old.st_mode)) return old.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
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

// mkstemp's names: score.dat. and six letters or digits.
bool isOurTemporaryName(const char* name)
{
    constexpr size_t prefix = sizeof "score.dat." - 1;
    if (std::strncmp(name, "score.dat.", prefix) != 0 || std::strlen(name) != prefix + 6) return false;
    for (size_t i = prefix; i < prefix + 6; ++i) {
        const char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// A save killed between its temporary file and the rename leaves the file
// behind; only regular files of exactly our pattern go.
void removeStaleTemporaryFiles(const char* path)
{
    DIR* dir = opendir(path);
    if (dir == nullptr) return;
    const int dirFd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        if (!isOurTemporaryName(entry->d_name)) continue;
        struct stat info;
        if (fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
            unlinkat(dirFd, entry->d_name, 0);
        }
    }
    closedir(dir);
}

// The fallback when no new file can be made beside score.dat (a read-only
// directory): the 80 bytes written over the old ones, no truncation first,
// then synced. Only a failure half-way can leave a mixed table.
bool rewriteInPlace(const char* path)
{
    const int fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    FileBytes bytes;
    encodeTable(highScores, bytes);
    // Checked again on the open file, in case something took its place.
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!ok) errno = EINVAL;
    ok = ok && writeWhole(fd, bytes, sizeof bytes) && ftruncate(fd, scoreFileSize) == 0 && fsync(fd) == 0;
    const int error = errno;
    if (close(fd) != 0 && ok) return false;
    errno = error;
    return ok;
}

} // namespace

void loadHighScores()
{
    std::memset(highScores, 0, sizeof highScores);
    unusableReported = false;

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

    // Read-only: a file the player cannot write still shows its scores, and
    // nothing here can shorten or overwrite it. Non-blocking, in case a pipe
    // has taken the file's place meanwhile.
    const int fd = open(scoreFileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        std::memcpy(highScores, defaultHighScores, sizeof highScores);
        if (error == ENOENT) {
            createDefaultFile();
        } else {
            reportFileProblem("read", error, builtInTable);
        }
        return;
    }

    struct stat info;
    FileBytes bytes = {};
    size_t got = 0;
    int error = 0;
    const char* what = nullptr;
    if (fstat(fd, &info) != 0 || (S_ISREG(info.st_mode) && !readUpTo80(fd, bytes, got))) {
        error = errno;
    } else if (!S_ISREG(info.st_mode)) {
        what = kindOf(info.st_mode);
    }
    close(fd);
    if (error != 0 || what != nullptr) {
        // Something is there that we cannot use: play with the defaults and
        // leave it exactly as it is.
        std::memcpy(highScores, defaultHighScores, sizeof highScores);
        if (what != nullptr) {
            reportUnusable(what, builtInTable);
        } else {
            reportFileProblem("read", error, builtInTable);
        }
        return;
    }
    parseHighScores(bytes, got);
}

void parseHighScores(const uint8_t* data, size_t size)
{
    // Only the first 80 bytes count; what a short file lacks reads as zeros.
    FileBytes bytes = {};
    if (size > 0) std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
    decodeTable(bytes, highScores);
}

void saveHighScores()
{
    ScoreFile file = {};
    const Found found = findScoreFile(file);
    if (found == Found::Failed) {
        reportFileProblem("save", errno, keptInMemory);
        return;
    }
    if (found == Found::Unusable) {
        reportUnusable(file.what, keptInMemory);
        return;
    }
    const bool exists = found == Found::File;
    // A file the player has made read-only stays as it is.
    if (exists && access(file.target, W_OK) != 0) {
        reportFileProblem("save", errno, keptInMemory);
        return;
    }

    // The new table goes to a new file beside the old one (beside the file a
    // link leads to, so the link stays) and replaces it in one rename: a
    // failure at any point leaves the old file whole.
    char dir[PATH_MAX];
    directoryOf(file.target, dir);
    char tempName[PATH_MAX + 32];
    std::snprintf(tempName, sizeof tempName, "%s/score.dat.XXXXXX", dir);
    const int fd = mkstemp(tempName);
    if (fd < 0) {
        const int error = errno;
        if (!exists) {
            reportFileProblem("save", error, keptInMemory);
        } else if (!rewriteInPlace(file.target)) {
            std::fprintf(
                stderr,
                "bigtop: cannot save %s: no new file can be made beside it (%s) and writing over it failed (%s); %s\n",
                scoreFileName, std::strerror(error), std::strerror(errno), keptInMemory);
        }
        return;
    }
    fchmod(fd, newFileMode(file.target));
    if (!fillNewFile(fd, highScores) || rename(tempName, file.target) != 0) {
        const int error = errno;
        unlink(tempName);
        reportFileProblem("save", error, keptInMemory);
        return;
    }
    syncDirectory(dir);
}

int32_t topScoreGameA() { return highScores[0].score; }

void drawHighScorePage()
{
    // A card over the scenery: a pale panel in a dark frame round every
    // line of the page, so no letter stands on the picture behind it.
    SDL_Rect frame = {33, 24, 254, 200};
    SDL_FillRect(screenSurface, &frame, SDL_MapRGB(screenSurface->format, 0, 0, 0));
    SDL_Rect panel = {35, 26, 250, 196};
    SDL_FillRect(screenSurface, &panel, SDL_MapRGB(screenSurface->format, 204, 204, 255));
    drawText(screenSurface, "HIGH SCORES", 39, 30);
    const int first = gameState.variant == GameA ? 0 : 5;
    for (int row = 0; row < 5; ++row) {
        const HighScoreEntry& entry = highScores[first + row];
        const int y = 70 + 30 * row;

        // Only the entry's own 4 bytes, up to the first NUL; a byte the font
        // has no glyph for shows as an empty cell.
        char name[5] = {};
        for (int i = 0; i < 4 && entry.name[i] != '\0'; ++i) {
            const char c = entry.name[i];
            name[i] = (c >= ' ' && c <= 'Z') ? c : ' ';
        }
        drawText(screenSurface, name, 39, y);

        char score[16];
        std::snprintf(score, sizeof score, "%4i", static_cast<int>(entry.score));
        drawText(screenSurface, score, 189, y);
    }
}
