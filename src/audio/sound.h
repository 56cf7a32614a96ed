// The four one-shot sound effects and the mixer they play on.
#pragma once

#include <SDL_mixer.h>

#include <cstdint>

enum SoundId : uint8_t {
    soundTick = 0,
    soundBounce = 1,
    soundAlarm = 2,
    soundJingle = 3,
};
constexpr int soundCount = 4;

struct SoundBank {
    Mix_Chunk* chunks[soundCount];
};

extern SoundBank soundBank;

bool openSound();
void loadSounds();
void playSound(SoundId sound);
void setSoundVolume(int volume);
void closeSound();
