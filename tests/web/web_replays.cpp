// The browser build's own replays, proving it plays the same game, run under node:
//   bigtop_web_replays --sounds ASSETS_DIR      the page's made sounds are the bytes of assets/*.wav
//   bigtop_web_replays REPLAY...                each replay shows, at every checkpoint, the state and
//                                               frame checksum its file recorded (natively blessed)
// Paths are the host's: node reaches them through a NODEFS mount of "/".
#include "assets/embedded.h"
#include "replay/replay_runner.h"

#include <emscripten.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Runs under node in one of two ways: it compares the four sounds built into the binary with the
// asset files on disk, or it plays each given replay and counts the checkpoints where the run's
// state differs from what the file recorded. Host paths go through hostPath, which mounts the host
// root at /host on first use, so every later call only adds the prefix. Each check prints an ok or
// FAIL line and returns a failure count. main adds these counts into the exit status: 0 when every
// check passes, 1 otherwise, and 2 for bad usage.
std::string hostPath(const std::string& path)
{
    // The flag keeps the mkdir and mount to one time per run, because /host already exists after
    // the first call.
    static bool mounted = false;
    if (!mounted) {
        EM_ASM({
            FS.mkdir("/host");
            FS.mount(NODEFS, {root : "/"}, "/host");
        });
        mounted = true;
    }
    return "/host" + path;
}

// With no slash, find_last_of gives npos, npos + 1 wraps to 0, and the whole path comes back:
// "x.rep" stays "x.rep", while "a/b.rep" gives "b.rep".
std::string baseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

int checkSounds(const std::string& assets)
{
    const struct {
        const char* file;
        const unsigned char* bytes;
        size_t size;
    } sounds[] = {{"tick.wav", tickWav, tickWavSize},
                  {"bounce.wav", bounceWav, bounceWavSize},
                  {"alarm.wav", alarmWav, alarmWavSize},
                  {"jingle.wav", jingleWav, jingleWavSize}};
    int failures = 0;
    for (const auto& sound : sounds) {
        std::ifstream in(hostPath(assets + "/" + sound.file), std::ios::binary);
        const std::vector<char> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // A missing file reads as empty, so the size test fails it before memcmp runs. memcmp only
        // runs when the sizes match.
        const bool same = file.size() == sound.size && std::memcmp(file.data(), sound.bytes, sound.size) == 0;
        std::printf("%s %s: made %zu bytes, the file %zu\n", same ? "ok  " : "FAIL", sound.file, sound.size,
                    file.size());
        failures += same ? 0 : 1;
    }
    return failures;
}

int checkReplay(const std::string& path)
{
    ReplayFile replay;
    std::string error;
    if (!loadReplay(hostPath(path), replay, error)) {
        std::printf("FAIL %s: %s\n", baseName(path).c_str(), error.c_str());
        return 1;
    }
    if (replay.checkpoints.empty()) {
        std::printf("FAIL %s: no checkpoints\n", baseName(path).c_str());
        return 1;
    }
    uint32_t frames = 0;
    runReplay(replay, [&] { ++frames; });
    int mismatches = 0;
    // Each checkpoint holds what the run saw beside what its file recorded.
    for (const ReplayCheckpoint& point : replay.checkpoints) {
        if (point.expected == point.actual) continue;
        // Only the first three mismatches are printed, but counting goes on. The line is printed
        // one-based.
        if (++mismatches <= 3) {
            std::printf("  %s line %zu:\n    expected %s\n    saw      %s\n", baseName(path).c_str(), point.line + 1,
                        point.expected.c_str(), point.actual.c_str());
        }
    }
    // For example, 10 checkpoints with 2 mismatches prints "8 of 10".
    std::printf("%s %s: %zu of %zu checkpoints as recorded, %u frames\n", mismatches == 0 ? "ok  " : "FAIL",
                baseName(path).c_str(), replay.checkpoints.size() - mismatches, replay.checkpoints.size(), frames);
    return mismatches == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    int failures = 0;
    if (argc == 3 && std::strcmp(argv[1], "--sounds") == 0) {
        failures = checkSounds(argv[2]);
    } else if (argc > 1) {
        for (int i = 1; i < argc; ++i) failures += checkReplay(argv[i]);
    } else {
        std::fputs("usage: bigtop_web_replays --sounds ASSETS_DIR | REPLAY...\n", stderr);
        return 2;
    }
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}
