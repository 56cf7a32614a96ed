// Another copy of the game, for what two copies (or two users) do to one
// score.dat: a child process that runs the game's score-file operations on
// command, as a given user and under a given file-size limit, and answers
// with its table. Every wait is on a pipe, never on a clock.
#pragma once

#include "common/score_io.h"
#include "scores/highscores.h"
#include "scores/scorefile.h"
#include "tests/scores/score_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

constexpr uid_t playerId = 65534; // an ordinary user: root writes anywhere
constexpr int gameAHalf = 0;
constexpr int gameBHalf = 5;

struct CopySetup {
    uid_t uid = geteuid();
    gid_t gid = getegid();
    rlim_t fileSizeLimit = RLIM_INFINITY;
    std::vector<gid_t> groups = {}; // supplementary groups, as another user
};

// The player's ids where the tests run as root (root ignores permission
// bits), else the ids the tests run with.
inline CopySetup asPlayer()
{
    CopySetup setup;
    if (geteuid() == 0) setup.uid = setup.gid = playerId;
    return setup;
}

// Where the tests run as root, the working directory and score.dat (where
// there is one) become the player's.
inline void handToPlayer(const ScratchDir& dir)
{
    if (geteuid() != 0) return;
    EXPECT_EQ(chown(dir.path().c_str(), playerId, playerId), 0);
    if (access("score.dat", F_OK) == 0) {
        EXPECT_EQ(chown("score.dat", playerId, playerId), 0);
    }
}

inline bool readAll(int fd, void* data, size_t size)
{
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

inline bool writeAll(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The copy's end of its two pipes, in the child.
inline int copyCommands = -1;
inline int copyAnswers = -1;
// A save's first write stops half-way: the copy says 'W' and goes on only
// when told to, or dies there if killed.
inline ssize_t writeWhenToldTo(int fd, const void* data, size_t size)
{
    scoreWriteStandIn = ::write;
    const size_t half = size / 2;
    if (::write(fd, data, half) != static_cast<ssize_t>(half)) return -1;
    char go = 'W';
    if (!writeAll(copyAnswers, &go, 1) || !readAll(copyCommands, &go, 1)) _exit(6);
    const ssize_t rest = ::write(fd, static_cast<const char*>(data) + half, size - half);
    return rest < 0 ? rest : static_cast<ssize_t>(half) + rest;
}

inline ssize_t writeOntoAFullMedium(int, const void*, size_t)
{
    errno = ENOSPC;
    return -1;
}

class GameCopy {
  public:
    explicit GameCopy(const CopySetup& setup = {})
    {
        int commands[2];
        int answers[2];
        int said[2]; // the copy's stderr: a pipe, which no file-size limit cuts short
        if (pipe(commands) != 0 || pipe(answers) != 0 || pipe(said) != 0 || fcntl(said[0], F_SETFL, O_NONBLOCK) != 0) {
            ADD_FAILURE() << "no pipes";
            return;
        }
        // A copy that died must fail the test, not end it with SIGPIPE.
        signal(SIGPIPE, SIG_IGN);
        std::fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            signal(SIGPIPE, SIG_DFL);
            close(commands[1]);
            close(answers[0]);
            close(said[0]);
            if (dup2(said[1], STDERR_FILENO) < 0) _exit(2);
            copyCommands = commands[0];
            copyAnswers = answers[1];
            runCommands(setup);
        }
        close(commands[0]);
        close(answers[1]);
        close(said[1]);
        commands_ = commands[1];
        answers_ = answers[0];
        said_ = said[0];
    }
    ~GameCopy()
    {
        killNow();
        close(commands_);
        close(answers_);
        close(said_);
    }
    GameCopy(const GameCopy&) = delete;
    GameCopy& operator=(const GameCopy&) = delete;

    // Start-up's load, in `dir` when one is named (one copy can serve
    // several test cases); the table it leaves in memory.
    std::string load(const std::string& dir = "")
    {
        Command command = {'L'};
        std::snprintf(command.dir, sizeof command.dir, "%s", dir.c_str());
        send(command);
        return awaitTable();
    }
    // A qualifying score put in as the entry does it, and saved.
    std::string enter(int half, const char* name, int32_t score)
    {
        startEntering(half, name, score, false);
        return awaitTable();
    }
    // The same on a full medium: the save's every write fails with ENOSPC.
    std::string enterOntoAFullMedium(int half, const char* name, int32_t score)
    {
        Command command = {'E', false, half, {}, score};
        std::memcpy(command.name, name, strnlen(name, 3));
        command.fullMedium = true;
        send(command);
        return awaitTable();
    }
    // The same without waiting; with `pause` the save stops half-way
    // through its write until letWriteGoOn.
    void startEntering(int half, const char* name, int32_t score, bool pause)
    {
        Command command = {'E', pause, half, {}, score};
        std::memcpy(command.name, name, strnlen(name, 3));
        send(command);
    }
    void awaitWrite()
    {
        char said = 0;
        EXPECT_TRUE(readAll(answers_, &said, 1) && said == 'W') << "the save never reached its write: " << ended();
    }
    void letWriteGoOn()
    {
        const char go = 'G';
        EXPECT_TRUE(writeAll(commands_, &go, 1));
    }
    // The table in memory after the command under way, or how the copy ended.
    std::string awaitTable()
    {
        std::string table(scoreFileSize, '\0');
        if (readAll(answers_, table.data(), table.size())) return table;
        return "(no table: the copy " + ended() + ")";
    }
    // What the copy has written on stderr since the last call (all of it
    // is in the pipe by the time the copy answers).
    std::string said()
    {
        std::string text;
        char buffer[256];
        for (ssize_t n; (n = read(said_, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
        return text;
    }
    void killNow()
    {
        if (pid_ <= 0) return; // never kill(-1, ...)
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Ends the copy; "" when it left as the game does, with no signal
    // ignored that a launcher it starts would inherit.
    std::string finish()
    {
        send({'Q'});
        return ended();
    }

  private:
    struct Command {
        char action; // L load, E enter and save, Q quit
        bool pause = false;
        int half = 0;
        char name[4] = {};
        int32_t score = 0;
        char dir[64] = {};
        bool fullMedium = false;
    };

    pid_t pid_ = -1;
    int commands_ = -1;
    int answers_ = -1;
    int said_ = -1;

    void send(const Command& command) { EXPECT_TRUE(writeAll(commands_, &command, sizeof command)); }

    std::string ended()
    {
        if (pid_ <= 0) return "had already ended";
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        if (WIFSIGNALED(status)) return "was killed by signal " + std::to_string(WTERMSIG(status));
        if (WEXITSTATUS(status) != 0) return "exited with status " + std::to_string(WEXITSTATUS(status));
        return "";
    }

    [[noreturn]] static void runCommands(const CopySetup& setup)
    {
        if (setup.uid != geteuid()) {
            if (setgroups(setup.groups.size(), setup.groups.data()) != 0 ||
                setresgid(setup.gid, setup.gid, setup.gid) != 0 || setresuid(setup.uid, setup.uid, setup.uid) != 0) {
                _exit(2);
            }
        }
        const rlimit limit = {setup.fileSizeLimit, setup.fileSizeLimit};
        if (setup.fileSizeLimit != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
        for (Command command; readAll(copyCommands, &command, sizeof command);) {
            if (command.action == 'Q') {
                std::fflush(nullptr);
                struct sigaction now = {};
                sigaction(SIGXFSZ, nullptr, &now);
                _exit(now.sa_handler == SIG_DFL ? 0 : 5);
            }
            if (command.action == 'L' && (command.dir[0] == '\0' || chdir(command.dir) == 0)) loadHighScores();
            if (command.action == 'E') {
                // As the entry does it: a score that earns no place saves nothing.
                const int place = highScorePlace(highScores, command.half, command.score);
                if (place >= 0) {
                    HighScoreEntry entry = {{}, command.score};
                    std::memcpy(entry.name, command.name, 4);
                    insertHighScore(highScores, command.half, place, entry);
                    if (command.pause) scoreWriteStandIn = writeWhenToldTo;
                    if (command.fullMedium) scoreWriteStandIn = writeOntoAFullMedium;
                    saveHighScores();
                    scoreWriteStandIn = ::write;
                }
            }
            std::fflush(stderr);
            const std::string table = tableBytes();
            if (!writeAll(copyAnswers, table.data(), table.size())) _exit(3);
        }
        _exit(4);
    }
};
