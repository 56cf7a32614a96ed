#include "audio/sound.h"

#include "assets/embedded.h"
#include "platform/platform.h"

SoundBank soundBank = {};

namespace {

bool mixerOpen = false;

} // namespace

bool openSound()
{
    // 1024 frames = 23.2 ms per device buffer: short enough that a click
    // lands with the step that caused it.
    if (Mix_OpenAudio(44100, AUDIO_S16LSB, 1, 1024) == -1) return false;
    mixerOpen = true;
    return true;
}

void loadSounds()
{
    // The images are already in the device format, so the mixer takes their
    // samples in place: nothing is copied or converted.
    static const unsigned char* const images[soundCount] = {tickWav, bounceWav, alarmWav, jingleWav};
    for (int i = 0; i < soundCount; ++i) {
        soundBank.chunks[i] = mixerOpen ? Mix_QuickLoad_WAV(const_cast<Uint8*>(images[i])) : nullptr;
    }
    setSoundVolume(128);
}

void playSound(SoundId sound)
{
    noteSoundRequest(sound);
    Mix_Chunk* chunk = soundBank.chunks[sound];
    // A missing chunk or eight busy channels: the request is simply dropped.
    if (chunk != nullptr) Mix_PlayChannel(-1, chunk, 0);
}

void setSoundVolume(int volume)
{
    if (mixerOpen) Mix_Volume(-1, volume);
}

void closeSound()
{
    for (Mix_Chunk*& chunk : soundBank.chunks) {
        if (chunk != nullptr) Mix_FreeChunk(chunk);
        chunk = nullptr;
    }
    if (mixerOpen) Mix_CloseAudio();
    mixerOpen = false;
}
