/*
 * Builds the recording of the game in progress while it is played. One Recorder holds the state
 * from startGameRecording to finishGameRecording: the header fields, an input encoder over a fixed
 * byte array, and a running FNV-1a chain over every reading and every frame's hash. recordButtons
 * and presentRecordedFrame each add one event in the order the game calls them; with recording
 * off, the first does nothing and the second only presents.
 */
#include "recording/recorder.h"

#include "app/buttons.h"
#include "gfx/background.h"
#include "platform/frame_due.h"
#include "recording/input_code.h"
#include "rules/game.h"

#include <array>
#include <optional>

namespace {

struct Recorder {
    bool on = false;
    Recording head;
    // The stream, written as the game goes into a fixed buffer.
    std::array<uint8_t, maxStreamBytes> bytes;
    std::optional<InputEncoder> input;
    // Set by a rest too far from its foretold end; the game goes on, but finishGameRecording then
    // gives nothing.
    bool unkeepable = false;
    uint64_t chain = 0;
};

Recorder recorder;

constexpr uint64_t hashPrime = 0x100000001b3ull;
constexpr uint64_t hashBasis = 0xcbf29ce484222325ull;

} // namespace

// Each word has row[x] as its lowest byte, so the hash does not depend on the host's byte order;
// rows step by pitch, so only the first w bytes of each row are hashed, never the padding.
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
    // The encoder is made anew over the same array, so each game's stream starts at byte 0 with a
    // fresh model.
    r.input.emplace(r.bytes.data(), r.bytes.size());
    r.unkeepable = false;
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
    InputEvent event;
    event.kind = InputKind::Reading;
    event.held = held;
    r.input->put(event);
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
    InputEvent event;
    event.kind = InputKind::Rest;
    const uint32_t end = ticks();
    // With start 1000 and due 1016, an end at 1016 is Foretold, 1000 is Stayed, 1020 is Elsewhere
    // with offset 4; Foretold is tried first, so a rest ending at its start when nothing was due
    // is Foretold.
    const auto offset = ticksBetween(foretoldEnd(start, due), end);
    if (offset == 0) {
        event.end = RestEnd::Foretold;
    } else if (end == start) {
        event.end = RestEnd::Stayed;
    } else if (offset > static_cast<int32_t>(maxPlayedMs) || offset < -static_cast<int32_t>(maxPlayedMs)) {
        // A clock that jumped by more than a day cannot be kept (nor played).
        r.unkeepable = true;
        // The rest is counted but not written; finishGameRecording drops the whole recording.
        return;
    } else {
        event.end = RestEnd::Elsewhere;
        event.offset = offset;
    }
    r.input->put(event);
}

bool finishGameRecording(Recording& recording)
{
    Recorder& r = recorder;
    if (!r.on) return false;
    r.on = false;
    size_t size = 0;
    // No readings means no recording, as parseRecording refuses a count of zero.
    if (!r.input->finish(size) || r.unkeepable || r.head.reads == 0) return false;
    recording = r.head;
    recording.score = gameState.score;
    recording.playedMs = ticks() - r.head.startTick;
    // The 64-bit chain is folded into 32 bits by xoring its halves.
    recording.checksum = static_cast<uint32_t>(r.chain ^ (r.chain >> 32));
    recording.input.assign(r.bytes.begin(), r.bytes.begin() + static_cast<ptrdiff_t>(size));
    return true;
}
