#include "scores/highscores.h"

#include "gfx/render.h"
#include "platform/platform.h"
#include "rules/playfield.h"
#include "scores/scorefile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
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
void syncWorkingDirectory()
{
    const int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
    syncWorkingDirectory();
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
mode_t newFileMode()
{
    struct stat old;
    if (stat(scoreFileName, &old) == 0 && S_ISREG(old.st_mode)) return old.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

void loadHighScores()
{
    std::memset(highScores, 0, sizeof highScores);

    // Read-only: a file the player cannot write still shows its scores, and
    // nothing here can shorten or overwrite it.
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
    if (fstat(fd, &info) != 0) { // NOLINT(bugprone-branch-clone): both errno branches are distinct failures
        error = errno;
    } else if (S_ISDIR(info.st_mode)) {
        error = EISDIR;
    } else if (!S_ISREG(info.st_mode)) {
        error = EINVAL;
    } else if (!readUpTo80(fd, bytes, got)) {
        error = errno;
    }
    close(fd);
    if (error != 0) {
        // Something is there that we cannot use: play with the defaults and
        // leave it exactly as it is.
        std::memcpy(highScores, defaultHighScores, sizeof highScores);
        reportFileProblem("read", error, builtInTable);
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
    // A file the player has made read-only stays as it is.
    if (access(scoreFileName, W_OK) != 0 && errno != ENOENT) {
        reportFileProblem("save", errno, keptInMemory);
        return;
    }

    // The new table goes to a new file beside the old one and replaces it in
    // one rename, so a failure at any point leaves the old file whole.
    char tempName[] = "score.dat.XXXXXX";
    const int fd = mkstemp(tempName);
    if (fd < 0) {
        reportFileProblem("save", errno, keptInMemory);
        return;
    }
    fchmod(fd, newFileMode());
    if (!fillNewFile(fd, highScores) || rename(tempName, scoreFileName) != 0) {
        const int error = errno;
        unlink(tempName);
        reportFileProblem("save", error, keptInMemory);
        return;
    }
    syncWorkingDirectory();
}

int32_t topScoreGameA() { return highScores[0].score; }

void drawHighScorePage()
{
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
