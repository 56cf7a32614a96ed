#include "recording/keeper.h"

#include "scores/scorefile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

void reportKeepFailure(const char* name, const char* what, int error)
{
    std::fprintf(stderr, "bigtop: the best game was not kept in %s: %s: %s\n", name, what, std::strerror(error));
}

bool readKept(const char* name, Recording& kept)
{
    FILE* file = std::fopen(name, "rb");
    if (file == nullptr) return false;
    std::string text(maxRecordingText + 1, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    std::string error;
    return parseRecording(text, kept, error);
}

bool writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            if (wrote == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// mkstemp's names for either variant's temporary file: the name with a dot
// before it and six letters or digits after it.
bool isKeepersTemporaryName(const char* name)
{
    for (const char* kept : {"best-game-a.txt", "best-game-b.txt"}) {
        const size_t length = std::strlen(kept);
        if (name[0] == '.' && std::strncmp(name + 1, kept, length) == 0 && name[1 + length] == '.' &&
            isMkstempTail(name + 2 + length)) {
            return true;
        }
    }
    return false;
}

bool keepLocked(const Recording& recording, const char* name);

} // namespace

const char* bestGameFileName(GameVariant variant) { return variant == GameA ? "best-game-a.txt" : "best-game-b.txt"; }

// [D50] The best game of each variant, beside score.dat and never in it.
// Copies of the game take turns by the lock score.dat's saves take.
bool keepIfBest(const Recording& recording)
{
    const char* name = bestGameFileName(recording.variant);
    const int locked = lockDirectory(".", LOCK_EX);
    // Every keep holds the lock while its temporary file exists, so under it
    // any such file was left by a keep that was killed.
    if (locked >= 0) removeLeftoverFiles(locked, isKeepersTemporaryName);
    const bool kept = keepLocked(recording, name);
    if (locked >= 0) close(locked);
    return kept;
}

namespace {

bool keepLocked(const Recording& recording, const char* name)
{
    struct stat info = {};
    if (lstat(name, &info) == 0 && !S_ISREG(info.st_mode)) {
        std::fprintf(stderr, "bigtop: %s is not a plain file; the best game is not kept there\n", name);
        return false;
    }
    Recording kept;
    if (readKept(name, kept) && kept.variant == recording.variant && kept.score > recording.score) return false;

    // As score.dat is saved: the whole text in a new file, synced, then
    // renamed over the old one, so a crash leaves one or the other whole.
    std::string temporary = std::string(".") + name + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        reportKeepFailure(name, "cannot make a temporary file", errno);
        return false;
    }
    const bool written = writeAll(fd, recordingFileText(recording)) && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    const int writeError = errno;
    if (close(fd) != 0 || !written) {
        reportKeepFailure(name, "cannot write it", written ? errno : writeError);
        unlink(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), name) != 0) {
        reportKeepFailure(name, "cannot rename it into place", errno);
        unlink(temporary.c_str());
        return false;
    }
    const int dir = open(".", O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

} // namespace
