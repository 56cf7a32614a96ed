#include "recording/keeper.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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

} // namespace

const char* bestGameFileName(GameVariant variant) { return variant == GameA ? "best-game-a.txt" : "best-game-b.txt"; }

// [D50] The best game of each variant, beside score.dat and never in it.
bool keepIfBest(const Recording& recording)
{
    const char* name = bestGameFileName(recording.variant);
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
