// Mix_QuickLoad_WAV for both of the game's SDL_mixer subsets, the page's
// (mixer.cpp) and the handheld port's (port/sdl/port_mixer.cpp).
#include "websdl.h"

#include <SDL_mixer.h>

#include <cstdlib>
#include <cstring>

namespace {

Uint32 readLittle32(const Uint8* bytes)
{
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<Uint32>(bytes[3]) << 24);
}

} // namespace

extern "C" {

// The data of a RIFF WAVE image, in place: nothing is checked against the
// device format, as in SDL_mixer.
Mix_Chunk* Mix_QuickLoad_WAV(Uint8* image)
{
    if (image == nullptr || std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0) {
        webSetError("Not a WAVE image");
        return nullptr;
    }
    const Uint32 riffEnd = 8 + readLittle32(image + 4);
    Uint32 at = 12;
    while (at + 8 <= riffEnd) {
        const Uint32 length = readLittle32(image + at + 4);
        if (std::memcmp(image + at, "data", 4) == 0) {
            auto* chunk = static_cast<Mix_Chunk*>(std::calloc(1, sizeof(Mix_Chunk)));
            if (chunk == nullptr) return nullptr;
            chunk->allocated = 0;
            chunk->abuf = image + at + 8;
            chunk->alen = length;
            chunk->volume = MIX_MAX_VOLUME;
            return chunk;
        }
        at += 8 + length + (length & 1);
    }
    webSetError("No data in the WAVE image");
    return nullptr;
}

} // extern "C"
