#include "recording/recorder.h"

#include "app/buttons.h"
#include "gfx/background.h"
#include "platform/frame_due.h"
#include "rules/game.h"

#include <array>

namespace {

// A fixed buffer that refuses to grow: past its end the recording is lost,
// not the game.
struct StreamBuffer {
    std::array<uint8_t, maxStreamBytes> bytes;
    size_t size = 0;
    bool overflowed = false;

    void putVarint(uint32_t value)
    {
        while (value >= 0x80) {
            put(static_cast<uint8_t>(value | 0x80));
            value >>= 7;
        }
        put(static_cast<uint8_t>(value));
    }
    void put(uint8_t byte)
    {
        if (size == bytes.size()) {
            overflowed = true;
            return;
        }
        bytes[size++] = byte;
    }
};

struct Recorder {
    bool on = false;
    Recording head;
    StreamBuffer buttons;
    StreamBuffer clock;
    ButtonSet lastHeld = 0;
    uint32_t buttonRun = 0;
    uint32_t clockRun = 0;
    uint32_t frameStart = 0;
    std::optional<uint32_t> frameDue;
    uint64_t chain = 0;
};

Recorder recorder;

constexpr uint64_t hashPrime = 0x100000001b3ull;
constexpr uint64_t hashBasis = 0xcbf29ce484222325ull;

// Where the game's word puts the end of a rest that started at `start`.
uint32_t foretoldEnd(uint32_t start, std::optional<uint32_t> due)
{
    if (!due || ticksBetween(start, *due) <= 0) return start;
    return *due;
}

} // namespace

uint64_t frameHash(const SDL_Surface* surface)
{
    // FNV-1a over little-endian 64-bit words, eight pixels at a time.
    uint64_t hash = hashBasis;
    const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
    const int width = surface->w;
    for (int y = 0; y < surface->h; ++y) {
        const uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * surface->pitch;
        int x = 0;
        for (; x + 8 <= width; x += 8) {
            uint64_t word = 0;
            for (int k = 7; k >= 0; --k) word = (word << 8) | row[x + k];
            hash = (hash ^ word) * hashPrime;
        }
        for (; x < width; ++x) hash = (hash ^ row[x]) * hashPrime;
    }
    return hash;
}

void startGameRecording(GameVariant variant)
{
    Recorder& r = recorder;
    r.on = true;
    r.head = Recording{};
    r.buttons.size = 0;
    r.buttons.overflowed = false;
    r.clock.size = 0;
    r.clock.overflowed = false;
    r.lastHeld = 0;
    r.buttonRun = 0;
    r.clockRun = 0;
    r.head.variant = variant;
    r.head.startTick = ticks();
    r.head.phase = gameState.phase;
    r.head.style = displayStyle;
    r.head.volume = volumeLevel;
    r.head.buttonMemory = lastGameButton;
    r.chain = hashBasis;
}

void recordButtons(ButtonSet held)
{
    Recorder& r = recorder;
    if (!r.on) return;
    ++r.head.reads;
    // The checksum covers the readings too: an edit that leaves every frame
    // as it was is still an edit.
    r.chain = (r.chain ^ held) * hashPrime;
    if (held == r.lastHeld) {
        ++r.buttonRun;
        return;
    }
    const ButtonSet toggled = held ^ r.lastHeld;
    int single = -1;
    for (int i = 0; i < buttonCount; ++i) {
        if (toggled == buttonBit(i)) single = i;
    }
    if (single >= 0) {
        r.buttons.putVarint(r.buttonRun * buttonCodes + static_cast<uint32_t>(single));
    } else {
        r.buttons.putVarint(r.buttonRun * buttonCodes + wholeSetCode);
        r.buttons.putVarint(held);
    }
    r.buttonRun = 0;
    r.lastHeld = held;
}

void presentRecordedFrame()
{
    Recorder& r = recorder;
    if (!r.on) {
        presentFrame();
        return;
    }
    if (screenSurface != nullptr) r.chain = (r.chain ^ frameHash(screenSurface)) * hashPrime;
    const uint32_t start = ticks();
    const std::optional<uint32_t> due = peekFrameDue();
    presentFrame();
    ++r.head.rests;
    const uint32_t foretold = foretoldEnd(start, due);
    const auto offset = ticksBetween(foretold, ticks());
    if (offset == 0) {
        ++r.clockRun;
        return;
    }
    // A clock that jumped by more than a day cannot be kept (nor played).
    if (offset > static_cast<int32_t>(maxPlayedMs) || offset < -static_cast<int32_t>(maxPlayedMs)) {
        r.clock.overflowed = true;
        return;
    }
    const uint32_t shortRun = r.clockRun < shortRunLimit ? r.clockRun : shortRunLimit;
    r.clock.putVarint(zigzag(offset) << 2 | shortRun);
    if (shortRun == shortRunLimit) r.clock.putVarint(r.clockRun - shortRunLimit);
    r.clockRun = 0;
}

bool finishGameRecording(Recording& recording)
{
    Recorder& r = recorder;
    if (!r.on) return false;
    r.on = false;
    if (r.buttons.overflowed || r.clock.overflowed || r.head.reads == 0) return false;
    recording = r.head;
    recording.score = gameState.score;
    recording.playedMs = ticks() - r.head.startTick;
    recording.checksum = static_cast<uint32_t>(r.chain ^ (r.chain >> 32));
    recording.buttons.assign(r.buttons.bytes.begin(), r.buttons.bytes.begin() + static_cast<ptrdiff_t>(r.buttons.size));
    recording.clock.assign(r.clock.bytes.begin(), r.clock.bytes.begin() + static_cast<ptrdiff_t>(r.clock.size));
    return true;
}
