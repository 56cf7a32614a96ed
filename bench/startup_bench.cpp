// Start-up of the real binary, measured from outside: the time from starting
// the process to its first shown frame, against the fixed 900 ms start-up
// pause it must contain. The game tells the first frame through its replay
// recorder (BIGTOP_RECORD), here a FIFO read as the line arrives.
//   bigtop_startup_bench [BIGTOP] [RUNS]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#ifndef BIGTOP_BINARY
#define BIGTOP_BINARY "bigtop"
#endif

namespace {

constexpr double startUpPauseMs = 900.0;

double nowMs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// One start; the milliseconds to the first frame, or a negative number.
double timeToFirstFrame(const char* binary)
{
    char scratch[] = "/tmp/bigtop-startup-XXXXXX";
    if (mkdtemp(scratch) == nullptr) return -1;
    const std::string fifo = std::string(scratch) + "/record";
    if (mkfifo(fifo.c_str(), 0600) != 0) return -1;

    const double started = nowMs();
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(scratch) != 0) _exit(127);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("BIGTOP_RECORD", fifo.c_str(), 1);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 1);
        dup2(devNull, 2);
        execl(binary, binary, static_cast<char*>(nullptr));
        _exit(127);
    }
    // Read and write, so that opening never waits for the game and a game
    // that dies early is noticed instead of waited for.
    double shown = -1;
    bool ended = false;
    const int fd = open(fifo.c_str(), O_RDWR);
    std::string text;
    while (fd >= 0 && shown < 0 && !ended && nowMs() - started < 30000) {
        pollfd ready = {fd, POLLIN, 0};
        if (poll(&ready, 1, 50) > 0) {
            char buffer[256];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) text.append(buffer, static_cast<size_t>(n));
            if (text.find("first frame") != std::string::npos) shown = nowMs() - started;
        }
        int status = 0;
        ended = waitpid(child, &status, WNOHANG) == child;
    }
    // SIGTERM is the window system's quit request: the game shuts down.
    if (!ended) {
        kill(child, SIGTERM);
        int status = 0;
        waitpid(child, &status, 0);
    }
    if (fd >= 0) close(fd);
    unlink(fifo.c_str());
    unlink((std::string(scratch) + "/score.dat").c_str());
    rmdir(scratch);
    return shown;
}

} // namespace

int main(int argc, char** argv)
{
    // The game starts in a scratch directory: its path must not be relative.
    char* resolved = realpath(argc > 1 ? argv[1] : BIGTOP_BINARY, nullptr);
    if (resolved == nullptr) {
        std::fprintf(stderr, "bigtop_startup_bench: no binary %s\n", argc > 1 ? argv[1] : BIGTOP_BINARY);
        return 1;
    }
    const char* binary = resolved;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double ms = timeToFirstFrame(binary);
        if (ms < 0) {
            std::fprintf(stderr, "bigtop_startup_bench: %s showed no frame\n", binary);
            return 1;
        }
        times.push_back(ms);
        std::printf("run %d: first frame after %.1f ms\n", i + 1, ms);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("start-up to first frame: median %.1f ms, fastest %.1f ms over %d runs\n", median, times.front(), runs);
    std::printf("start-up/900 ms pause ratio: %.3f (%.1f ms beyond the pause)\n", median / startUpPauseMs,
                median - startUpPauseMs);
    return 0;
}
