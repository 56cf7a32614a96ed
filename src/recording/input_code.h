// A game's input as one stream of events in the order the game met them:
// each reading of the buttons and how each frame's rest ended. The stream is
// arithmetic-coded bit by bit with probabilities that learn as they go, so
// what a game mostly does (a rest ending where the game said, a reading as
// the one before, a button let go after it was pressed) costs next to
// nothing: a ten-minute game fits in a short link.
#pragma once

#include "platform/platform.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

enum class InputKind : uint8_t {
    Reading,
    Rest
};

// How a frame's rest ended, from the clock before it and the game's word.
enum class RestEnd : uint8_t {
    Foretold,  // at the tick the game named, or where it began if that was past or unnamed
    Stayed,    // input woke it early: the clock stands where it began
    Elsewhere, // anywhere else, `offset` ms from where it was foretold (never 0)
};

struct InputEvent {
    InputKind kind = InputKind::Reading;
    ButtonSet held = 0; // a reading: what was held
    RestEnd end = RestEnd::Foretold;
    int32_t offset = 0; // a rest that ended elsewhere
};

// Where a rest that began at `start` ends when it ends as foretold.
uint32_t foretoldEnd(uint32_t start, std::optional<uint32_t> due);

// What the coder has learnt so far: the same on the writing and the reading
// side, event by event.
class InputModel {
  public:
    InputModel();
    // Codes one event through `bits`, which writes the bits it is given or
    // reads them (and then fills `event`). False when what was read cannot
    // be an event.
    template <class Bits> bool code(Bits& bits, InputEvent& event);

  private:
    using Prob = uint16_t;
    std::array<Prob, 2> kind_;
    std::array<Prob, 6> changed_;
    std::array<Prob, 2> sameToggle_;
    std::array<Prob, 32> toggleTree_;
    std::array<Prob, buttonCount> wholeSet_;
    std::array<Prob, 4> notForetold_;
    Prob elsewhere_;
    std::array<Prob, 32> offsetLength_;
    std::array<Prob, 32> offsetBits_;
    ButtonSet held_ = 0;
    InputKind lastKind_ = InputKind::Rest;
    bool lastChanged_ = false;
    RestEnd lastEnd_ = RestEnd::Foretold;
    uint8_t lastToggle_ = noToggle;
    static constexpr uint8_t noToggle = 255;
    static constexpr uint8_t wholeSetSymbol = buttonCount;

    template <class Bits> bool codeReading(Bits& bits, InputEvent& event);
    template <class Bits> bool codeRest(Bits& bits, InputEvent& event);
};

// Writes events into a fixed buffer (a game's frames allocate nothing);
// past its end the stream is lost, not the game.
class InputEncoder {
  public:
    InputEncoder(uint8_t* buffer, size_t capacity) : out_(buffer), capacity_(capacity) {}
    void put(const InputEvent& event);
    // Ends the stream with its end mark; its length, or false when it
    // outgrew the buffer.
    bool finish(size_t& size);
    int bit(uint16_t& probability, int bit);

  private:
    InputModel model_;
    uint8_t* out_;
    size_t capacity_;
    size_t size_ = 0;
    bool overflowed_ = false;
    bool first_ = true;
    uint64_t low_ = 0;
    uint32_t range_ = 0xffffffffu;
    uint8_t cache_ = 0;
    uint64_t pending_ = 1;
    void shiftLow();
    void emit(uint8_t byte);
};

// Reads the events back, in order.
class InputDecoder {
  public:
    explicit InputDecoder(const std::vector<uint8_t>& data);
    // False when the stream is damaged or has no more events.
    bool next(InputEvent& event);
    // The end mark after the last event, every byte used and none wanting.
    bool finishedCleanly();
    // Whether the bytes ran out before, or some are left after.
    bool overran() const { return overrun_; }
    bool bytesLeft() const { return at_ < data_.size(); }
    int bit(uint16_t& probability, int unused);

  private:
    InputModel model_;
    const std::vector<uint8_t>& data_;
    size_t at_ = 0;
    bool overrun_ = false;
    uint32_t range_ = 0xffffffffu;
    uint32_t code_ = 0;
    uint8_t byte();
};

// A stream ends with 16 bits of its own after the last event: a count that
// wants one event more than were written reads them as an event and is found
// out, where the coder's last bytes alone could read as one.
constexpr uint16_t inputEndMark = 0xb16e;

// Every event of a stream that should hold `reads` readings and `rests`
// rests; false (and `events` as far as it got) when it does not.
bool decodeInput(const std::vector<uint8_t>& data, uint32_t reads, uint32_t rests, std::vector<InputEvent>& events);
std::vector<uint8_t> encodeInput(const std::vector<InputEvent>& events);
