// [D43] The controls file on disk. Reading never blocks (a pipe or a device
// at its place is reported, not read) and never reads more than a file of
// controls can need; writing never replaces a player's file.
#include "platform/controls_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

// Far more than every key of a keyboard on every button.
constexpr size_t longestFile = 64 * 1024;

// Every reading failure ends here, as one line on standard error that names the file and says the
// game goes on with the defaults.
void complain(const std::string& path, const char* what)
{
    std::fprintf(stderr, "bigtop: %s: %s; the default controls stand\n", path.c_str(), what);
}

// Makes every missing folder above `path`, private to the user as the
// XDG rules ask of a configuration folder.
bool makeFolders(const std::string& path, std::string& failed)
{
    // The search starts at index 1 so a leading slash never yields an empty folder name. For
    // "/home/u/.config/bigtop/controls.conf" it makes /home, /home/u, /home/u/.config and
    // /home/u/.config/bigtop in turn, but never the file name after the last slash.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) == 0) continue;
        struct stat status = {};
        // Something other than a folder at that place becomes ENOTDIR, so it fails with that
        // reason instead of passing as already made.
        if (errno == EEXIST && stat(folder.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) errno = ENOTDIR;
        if (errno != EEXIST) {
            failed = folder;
            return false;
        }
    }
    return true;
}

} // namespace

std::string userControlsFilePath() { return controlsFilePath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")); }

Controls loadControlsFile(const std::string& path)
{
    if (path.empty()) return defaultControls();
    // O_NONBLOCK keeps open from waiting on a pipe with no writer; the S_ISREG check below then
    // refuses anything that is not a plain file.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // A missing file is the ordinary case and stays silent; any other reason is reported.
        if (errno != ENOENT) complain(path, std::strerror(errno));
        return defaultControls();
    }
    struct stat status = {};
    std::string text;
    const char* wrong = nullptr;
    if (fstat(fd, &status) != 0) {
        wrong = std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        wrong = "not a plain file";
    } else {
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                wrong = std::strerror(errno);
                break;
            }
            if (got == 0) break;
            text.append(buffer, static_cast<size_t>(got));
            // The size is checked after each append, so at most 64 KiB plus one 4096-byte buffer
            // is ever held before reading gives up.
            if (text.size() > longestFile) {
                wrong = "longer than 64 KiB, too long for a controls file";
                break;
            }
        }
    }
    // The descriptor is closed on every path, whether the read failed or not.
    close(fd);
    if (wrong != nullptr) {
        complain(path, wrong);
        return defaultControls();
    }
    std::vector<std::string> messages;
    const Controls controls = readControls(text, path, messages);
    // The controls are returned even when readControls left messages, since wrong entries only
    // leave those buttons at their defaults.
    for (const std::string& message : messages) std::fprintf(stderr, "%s\n", message.c_str());
    return controls;
}

int writeControlsFile(const std::string& path)
{
    if (path.empty()) {
        std::fputs("bigtop: no place for the controls file: neither XDG_CONFIG_HOME nor HOME is an absolute path\n",
                   stderr);
        return 1;
    }
    std::string folder;
    if (!makeFolders(path, folder)) {
        std::fprintf(stderr, "bigtop: cannot make the folder %s: %s\n", folder.c_str(), std::strerror(errno));
        return 1;
    }
    // O_EXCL makes the open fail with EEXIST when anything already exists at the path, so an
    // existing file is never truncated or written over.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        if (errno == EEXIST) {
            std::fprintf(stderr,
                         "bigtop: %s already exists; it is left as it is (move it away to write the defaults)\n",
                         path.c_str());
        } else {
            std::fprintf(stderr, "bigtop: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        }
        return 1;
    }
    const std::string text = defaultControlsText();
    size_t written = 0;
    int error = 0;
    while (written < text.size()) {
        const ssize_t put = write(fd, text.data() + written, text.size() - written);
        if (put < 0 && errno == EINTR) continue;
        // A write that puts no bytes while some remain counts as a full disk, so the loop cannot
        // spin forever.
        if (put <= 0) {
            error = put < 0 ? errno : ENOSPC;
            break;
        }
        written += static_cast<size_t>(put);
    }
    // fsync and close are checked too, so a failure in writing the data back to disk still removes
    // the file.
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        // Half a file would be read as the player's choice next time.
        unlink(path.c_str());
        std::fprintf(stderr, "bigtop: cannot write %s: %s\n", path.c_str(), std::strerror(error));
        return 1;
    }
    std::printf("bigtop: wrote the default controls to %s\n", path.c_str());
    return 0;
}
