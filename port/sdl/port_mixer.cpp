// The subset of SDL_mixer 1.2 this game uses, for the handheld port over
// SDL 2: chunks that point into WAV images already in the device format,
// eight channels mixed here, the first free one taken and a request dropped
// when all are busy, one volume per channel, as SDL_mixer does.
#include "sdl2.h"
#include "websdl.h"

#include <SDL_mixer.h>

#include <cstdlib>
#include <cstring>

namespace {

struct Channel {
    const Mix_Chunk* chunk;
    Uint32 played; // bytes of the chunk already mixed
    int volume;
};
Channel channels[MIX_CHANNELS];
bool audioOpen = false;

// The audio thread: every playing channel added in at its volume, clipped.
void mix(int16_t* out, int count)
{
    std::memset(out, 0, static_cast<size_t>(count) * 2);
    for (Channel& channel : channels) {
        if (channel.chunk == nullptr) continue;
        const auto* samples = reinterpret_cast<const int16_t*>(channel.chunk->abuf + channel.played);
        const int left = static_cast<int>((channel.chunk->alen - channel.played) / 2);
        const int n = left < count ? left : count;
        for (int i = 0; i < n; ++i) {
            const int sum = out[i] + samples[i] * channel.volume / MIX_MAX_VOLUME;
            out[i] = static_cast<int16_t>(sum > 32767 ? 32767 : sum < -32768 ? -32768 : sum);
        }
        channel.played += static_cast<Uint32>(n) * 2;
        if (channel.played + 1 >= channel.chunk->alen) channel.chunk = nullptr;
    }
}

} // namespace

extern "C" {

int Mix_OpenAudio(int frequency, Uint16 format, int outputChannels, int chunkSize)
{
    if (format != AUDIO_S16LSB || outputChannels != 1) {
        webSetError("Only 16-bit little-endian mono here");
        return -1;
    }
    for (Channel& channel : channels) channel = {nullptr, 0, MIX_MAX_VOLUME};
    // As SDL_mixer does, the mixer starts the audio subsystem itself.
    if (SDL_Init(SDL_INIT_AUDIO) != 0) return -1;
    if (!sdl2::openAudio(frequency, chunkSize, mix)) {
        webSetError(sdl2::lastError());
        return -1;
    }
    audioOpen = true;
    return 0;
}

void Mix_CloseAudio(void)
{
    if (!audioOpen) return;
    sdl2::closeAudio();
    for (Channel& channel : channels) channel.chunk = nullptr;
    audioOpen = false;
}

void Mix_FreeChunk(Mix_Chunk* chunk)
{
    if (chunk == nullptr) return;
    sdl2::lockAudio();
    for (Channel& channel : channels) {
        if (channel.chunk == chunk) channel.chunk = nullptr;
    }
    sdl2::unlockAudio();
    if (chunk->allocated != 0) std::free(chunk->abuf);
    std::free(chunk);
}

int Mix_PlayChannelTimed(int channel, Mix_Chunk* chunk, int, int)
{
    if (!audioOpen || chunk == nullptr) {
        webSetError(chunk == nullptr ? "Tried to play a NULL chunk" : "Audio device hasn't been opened");
        return -1;
    }
    sdl2::lockAudio();
    int taken = -1;
    for (int i = 0; i < MIX_CHANNELS && taken < 0; ++i) {
        if ((channel == -1 || channel == i) && channels[i].chunk == nullptr) taken = i;
    }
    if (taken >= 0) channels[taken] = {chunk, 0, channels[taken].volume};
    sdl2::unlockAudio();
    if (taken < 0) webSetError("No free channels available");
    return taken;
}

int Mix_Volume(int channel, int volume)
{
    sdl2::lockAudio();
    int total = 0;
    for (int i = 0; i < MIX_CHANNELS; ++i) {
        if (channel != -1 && channel != i) continue;
        if (volume >= 0) channels[i].volume = volume > MIX_MAX_VOLUME ? MIX_MAX_VOLUME : volume;
        total += channels[i].volume;
    }
    sdl2::unlockAudio();
    return channel == -1 ? total / MIX_CHANNELS : total;
}

} // extern "C"
