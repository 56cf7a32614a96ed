#include "assets/embedded.h"
#include "audio/sound.h"
#include "platform/platform_script.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// ---- The embedded images ----

uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

struct WavImage {
    const char* label;
    const unsigned char* bytes;
    size_t size;
    size_t expectedSize;
};

TEST(SoundImages, EachIsACanonicalWavInTheDeviceFormat)
{
    const WavImage images[] = {
        {"tick", tickWav, tickWavSize, 1164},
        {"bounce", bounceWav, bounceWavSize, 9588},
        {"alarm", alarmWav, alarmWavSize, 25604},
        {"jingle", jingleWav, jingleWavSize, 324272},
    };
    for (const WavImage& image : images) {
        SCOPED_TRACE(image.label);
        ASSERT_EQ(image.size, image.expectedSize);
        const unsigned char* h = image.bytes;
        const uint32_t dataBytes = static_cast<uint32_t>(image.expectedSize - 44);
        EXPECT_EQ(std::memcmp(h, "RIFF", 4), 0);
        EXPECT_EQ(le32(h + 4), dataBytes + 36);
        EXPECT_EQ(std::memcmp(h + 8, "WAVE", 4), 0);
        EXPECT_EQ(std::memcmp(h + 12, "fmt ", 4), 0);
        EXPECT_EQ(le32(h + 16), 16u);
        EXPECT_EQ(le16(h + 20), 1u);     // PCM
        EXPECT_EQ(le16(h + 22), 1u);     // mono
        EXPECT_EQ(le32(h + 24), 44100u); // samples per second
        EXPECT_EQ(le32(h + 28), 88200u); // bytes per second
        EXPECT_EQ(le16(h + 32), 2u);     // bytes per frame
        EXPECT_EQ(le16(h + 34), 16u);    // bits per sample
        EXPECT_EQ(std::memcmp(h + 36, "data", 4), 0);
        EXPECT_EQ(le32(h + 40), dataBytes);
    }
}

// ---- The real mixer, writing to a file through SDL's disk driver ----

// Opens the mixer on the disk driver for one test; afterwards sound is
// closed and the dummy driver is back for everyone else.
class DiskMixer : public testing::Test {
  protected:
    void SetUp() override
    {
        scriptReset();
        char pattern[] = "/tmp/bigtop-audio-XXXXXX";
        const int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        close(fd);
        path_ = pattern;
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        ASSERT_TRUE(openSound());
        loadSounds();
    }
    void TearDown() override
    {
        closeSound();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
        unlink(path_.c_str());
    }

    // Lets the audio thread mix every playing channel to its end (bounded:
    // the disk driver runs much faster than real time), then closes the
    // device so the file holds all of it.
    std::vector<int16_t> mixedOutput()
    {
        const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (Mix_Playing(-1) != 0 && std::chrono::steady_clock::now() < giveUpAt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(Mix_Playing(-1), 0) << "the mixer did not finish in time";
        closeSound();
        std::ifstream in(path_, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<int16_t> samples(bytes.size() / 2);
        for (size_t i = 0; i < samples.size(); ++i) {
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + 2 * i;
            samples[i] = static_cast<int16_t>(p[0] | p[1] << 8);
        }
        return samples;
    }

    std::string path_;
};

// The samples of an embedded image as the mixer plays them at `volume`.
std::vector<int16_t> scaledSamples(const unsigned char* wav, size_t size, int volume)
{
    std::vector<int16_t> samples((size - 44) / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        const auto sample = static_cast<int16_t>(wav[44 + 2 * i] | wav[45 + 2 * i] << 8);
        samples[i] = static_cast<int16_t>(sample * volume / 128);
    }
    return samples;
}

size_t firstNonZero(const std::vector<int16_t>& samples)
{
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] != 0) return i;
    }
    return samples.size();
}

// The output must be silence, the sound once at its scaled level, silence.
void expectPlayedOnce(const std::vector<int16_t>& output, const std::vector<int16_t>& sound)
{
    const size_t soundStart = firstNonZero(sound);
    ASSERT_LT(soundStart, sound.size()) << "the sound is silent at this volume";
    const size_t outputStart = firstNonZero(output);
    ASSERT_LT(outputStart, output.size()) << "nothing was heard";
    ASSERT_GE(outputStart, soundStart);
    const size_t onset = outputStart - soundStart;
    ASSERT_LE(onset + sound.size(), output.size()) << "the sound was cut short";
    for (size_t i = 0; i < sound.size(); ++i) {
        ASSERT_EQ(output[onset + i], sound[i]) << "sample " << i;
    }
    EXPECT_EQ(firstNonZero(std::vector<int16_t>(output.begin() + onset + sound.size(), output.end())),
              output.size() - onset - sound.size())
        << "something after the sound";
}

struct Heard {
    const char* label;
    SoundId sound;
    const unsigned char* wav;
    size_t size;
    int volume;
    int heardAt; // the volume the mixer applies
};

void PrintTo(const Heard& heard, std::ostream* out) { *out << heard.label; }

class SoundOutput : public DiskMixer, public testing::WithParamInterface<Heard> {};

TEST_P(SoundOutput, IsTheSoundScaledByTheVolumeInForce)
{
    const Heard& heard = GetParam();
    setSoundVolume(heard.volume);
    playSound(heard.sound);
    expectPlayedOnce(mixedOutput(), scaledSamples(heard.wav, heard.size, heard.heardAt));
}

INSTANTIATE_TEST_SUITE_P(Sound, SoundOutput,
                         testing::Values(Heard{"bounce64", soundBounce, bounceWav, bounceWavSize, 64, 64},
                                         Heard{"bounce128", soundBounce, bounceWav, bounceWavSize, 128, 128},
                                         Heard{"tick64", soundTick, tickWav, tickWavSize, 64, 64},
                                         Heard{"alarm16", soundAlarm, alarmWav, alarmWavSize, 16, 16},
                                         Heard{"volume200", soundBounce, bounceWav, bounceWavSize, 200, 128}),
                         [](const testing::TestParamInfo<Heard>& param) { return std::string(param.param.label); });

using SoundMixer = DiskMixer;

TEST_F(SoundMixer, AtVolumeZeroASoundPlaysButIsNotHeard)
{
    setSoundVolume(0);
    // Held still for the count: the disk driver mixes faster than real time,
    // so a short sound could be over before it.
    SDL_PauseAudio(1);
    playSound(soundBounce);
    EXPECT_EQ(Mix_Playing(-1), 1);
    SDL_PauseAudio(0);
    const std::vector<int16_t> output = mixedOutput();
    EXPECT_GE(output.size(), (bounceWavSize - 44) / 2);
    EXPECT_EQ(firstNonZero(output), output.size());
}

TEST_F(SoundMixer, RequestsTakeTheLowestFreeChannelAndANinthIsDropped)
{
    // Hold the mixer still so that no channel can finish meanwhile.
    SDL_PauseAudio(1);
    playSound(soundTick);
    playSound(soundTick); // the same sound twice overlaps on a second channel
    for (int i = 0; i < 6; ++i) playSound(soundAlarm);
    EXPECT_EQ(Mix_Playing(-1), 8);
    playSound(soundBounce);
    EXPECT_EQ(Mix_Playing(-1), 8);
    for (int channel = 0; channel < 8; ++channel) {
        EXPECT_EQ(Mix_GetChunk(channel), soundBank.chunks[channel < 2 ? soundTick : soundAlarm]) << channel;
    }
    EXPECT_EQ(scriptSounds().size(), 9u);
    EXPECT_EQ(scriptSounds().back().soundId, soundBounce);
}

TEST(SoundWithoutMixer, RequestsAreRecordedButPlayNothing)
{
    scriptReset();
    loadSounds(); // the mixer was never opened
    for (Mix_Chunk* chunk : soundBank.chunks) EXPECT_EQ(chunk, nullptr);
    playSound(soundAlarm);
    setSoundVolume(64);
    ASSERT_EQ(scriptSounds().size(), 1u);
    EXPECT_EQ(scriptSounds()[0].soundId, soundAlarm);
    closeSound();
}

} // namespace
