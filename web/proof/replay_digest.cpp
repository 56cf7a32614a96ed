// Plays every replay file named on the command line through the whole game on
// the test platform and prints, per file, what a second build must repeat
// exactly: how many checkpoints showed their recorded state, the number of
// frames with a hash of every frame's pixels and time, the sound requests
// with their times, and the end state (which holds score.dat). The same
// source is built natively and as wasm; scripts/test-web.sh compares the two.
#include "assets/embedded.h"
#include "proof/replay_runner.h"

#include <cstdio>
#include <string>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

struct Hash {
    uint32_t value = 2166136261u; // FNV-1a
    void add(uint32_t word)
    {
        for (int i = 0; i < 4; ++i) value = (value ^ ((word >> (8 * i)) & 0xff)) * 16777619u;
    }
};

std::string baseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// Under node the replay folder is mounted from the real disk; the game's
// score.dat still goes to a scratch folder in memory.
std::string readablePath(const std::string& path)
{
#ifdef __EMSCRIPTEN__
    static bool mounted = false;
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    if (!mounted) {
        EM_ASM(
            {
                FS.mkdir("/replays");
                FS.mount(NODEFS, {root : UTF8ToString($0)}, "/replays");
            },
            folder.c_str());
        mounted = true;
    }
    return "/replays/" + baseName(path);
#else
    return path;
#endif
}

} // namespace

int main(int argc, char** argv)
{
    // The sound images the game loads: the native build embeds the files,
    // the page makes them at start-up, and the two must be the same bytes.
    const struct {
        const char* name;
        const unsigned char* bytes;
        size_t size;
    } images[] = {{"tick", tickWav, tickWavSize},
                  {"bounce", bounceWav, bounceWavSize},
                  {"alarm", alarmWav, alarmWavSize},
                  {"jingle", jingleWav, jingleWavSize}};
    for (const auto& image : images) {
        Hash bytes;
        for (size_t i = 0; i < image.size; ++i) bytes.add(image.bytes[i]);
        std::printf("sound image %s: %zu bytes, hash %08x\n", image.name, image.size, bytes.value);
    }
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        ReplayFile replay;
        std::string error;
        if (!loadReplay(readablePath(argv[i]), replay, error)) {
            std::printf("%s: %s\n", baseName(argv[i]).c_str(), error.c_str());
            ++failures;
            continue;
        }
        Hash frames;
        uint32_t frameCount = 0;
        runReplay(replay, [&] {
            frames.add(ticks());
            frames.add(scriptChecksum(screenSurface));
            ++frameCount;
        });
        Hash sounds;
        for (const SoundRequest& sound : scriptSounds()) {
            sounds.add(sound.atMs);
            sounds.add(static_cast<uint32_t>(sound.soundId));
        }
        int matched = 0;
        for (const ReplayCheckpoint& point : replay.checkpoints) matched += point.expected == point.actual ? 1 : 0;
        // A checkpoint that differs from its file is the native replay test's
        // to report; here it only has to differ the same way in both builds.
        std::printf("%s checkpoints=%d/%zu frames=%u frame-hash=%08x sounds=%zu sound-hash=%08x\n  end %s\n",
                    baseName(argv[i]).c_str(), matched, replay.checkpoints.size(), frameCount, frames.value,
                    scriptSounds().size(), sounds.value,
                    replay.checkpoints.empty() ? "-" : replay.checkpoints.back().actual.c_str());
    }
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}
