// The subset of SDL_mixer 1.2 this game uses, for the browser: chunks that
// point into WAV images already in the device format, eight channels, the
// first free one taken and a request dropped when all are busy, one volume
// per channel. The samples are played by the page's Web Audio graph
// (Module.bigtopAudio); without one (node, tests) the channels still keep
// their times, so requests are taken and dropped the same way.
#include "websdl.h"

#include <SDL_mixer.h>

#include <emscripten.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int channelCount = MIX_CHANNELS;

struct Channel {
    const Mix_Chunk* chunk;
    Uint32 busyUntil; // tick count when its chunk has been heard to the end
    int volume;
};

bool audioOpen = false;
int deviceRate = 0;
int deviceChannels = 0;
Channel channels[channelCount];

bool busy(const Channel& channel, Uint32 now)
{
    return channel.chunk != nullptr && static_cast<Sint32>(channel.busyUntil - now) > 0;
}

} // namespace

// clang-format off
EM_JS(void, webAudioPlay, (int channel, const void* samples, int bytes, int rate), {
    var audio = Module["bigtopAudio"];
    if (audio) audio.play(channel, HEAPU8.subarray(samples, samples + bytes), samples, rate);
});
EM_JS(void, webAudioVolume, (int channel, int volume), {
    var audio = Module["bigtopAudio"];
    if (audio) audio.volume(channel, volume);
});
EM_JS(void, webAudioHalt, (int channel), {
    var audio = Module["bigtopAudio"];
    if (audio) audio.halt(channel);
});
// clang-format on

extern "C" {

int Mix_OpenAudio(int frequency, Uint16 format, int outputChannels, int)
{
    if (format != AUDIO_S16LSB || outputChannels != 1) {
        webSetError("Only 16-bit little-endian mono here");
        return -1;
    }
    SDL_Init(SDL_INIT_AUDIO);
    audioOpen = true;
    deviceRate = frequency;
    deviceChannels = outputChannels;
    for (int i = 0; i < channelCount; ++i) {
        channels[i] = {nullptr, 0, MIX_MAX_VOLUME};
        webAudioVolume(i, MIX_MAX_VOLUME);
    }
    return 0;
}

void Mix_CloseAudio(void)
{
    if (!audioOpen) return;
    for (int i = 0; i < channelCount; ++i) {
        webAudioHalt(i);
        channels[i].chunk = nullptr;
    }
    audioOpen = false;
}

int Mix_HaltChannel(int channel)
{
    for (int i = 0; i < channelCount; ++i) {
        if (channel != -1 && channel != i) continue;
        if (channels[i].chunk != nullptr) webAudioHalt(i);
        channels[i].chunk = nullptr;
    }
    return 0;
}

void Mix_FreeChunk(Mix_Chunk* chunk)
{
    if (chunk == nullptr) return;
    for (int i = 0; i < channelCount; ++i) {
        if (channels[i].chunk == chunk) Mix_HaltChannel(i);
    }
    if (chunk->allocated != 0) std::free(chunk->abuf);
    std::free(chunk);
}

int Mix_PlayChannelTimed(int channel, Mix_Chunk* chunk, int, int)
{
    if (!audioOpen || chunk == nullptr) {
        webSetError(chunk == nullptr ? "Tried to play a NULL chunk" : "Audio device hasn't been opened");
        return -1;
    }
    const Uint32 now = SDL_GetTicks();
    if (channel == -1) {
        for (int i = 0; i < channelCount; ++i) {
            if (!busy(channels[i], now)) {
                channel = i;
                break;
            }
        }
        if (channel == -1) {
            webSetError("No free channels available");
            return -1;
        }
    }
    if (channel < 0 || channel >= channelCount) return -1;
    const Uint32 frames = chunk->alen / (2 * deviceChannels);
    channels[channel].chunk = chunk;
    channels[channel].busyUntil = now + (frames * 1000 + deviceRate - 1) / deviceRate;
    // Every chunk here is at full volume, so the channel's gain is the whole story.
    webAudioPlay(channel, chunk->abuf, static_cast<int>(chunk->alen), deviceRate);
    return channel;
}

// Sets one channel's volume, or every channel's with -1; a volume below 0
// only asks. Returns the volume before (with -1, the average).
int Mix_Volume(int channel, int volume)
{
    if (channel >= channelCount) return 0;
    int before = 0;
    for (int i = 0; i < channelCount; ++i) {
        if (channel != -1 && channel != i) continue;
        before += channels[i].volume;
        if (volume >= 0) {
            channels[i].volume = volume > MIX_MAX_VOLUME ? MIX_MAX_VOLUME : volume;
            webAudioVolume(i, channels[i].volume);
        }
    }
    return channel == -1 ? before / channelCount : before;
}

} // extern "C"
