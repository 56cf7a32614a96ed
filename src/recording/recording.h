// A player's game kept as what is needed to play it again: how it started,
// every button reading and every frame's rest, the score and a checksum of
// every frame shown. Its text (a file, or a link's #watch= part) is
//
//   bigtop1.RULES.VARIANT.START.PHASE.STYLE.VOLUME.MEMORY.SCORE.PLAYED.READS.RESTS.CHECKSUM.BUTTONS.CLOCK
//
// HACKING.md describes each field.
#pragma once

#include "platform/platform.h"
#include "rules/playfield.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The game's rules as this program plays them. A game kept under other rules
// would not play the same: raise this with any change that alters how a
// game goes or what a frame shows.
constexpr int32_t rulesVersion = 1;
// The text's own version (the "bigtop1" that starts it).
constexpr int32_t recordingFormatVersion = 1;

// Bounds on what is read from a stranger: hours of play, far more than a
// game lasts, and files of a few hundred kilobytes at most.
constexpr uint32_t maxRecordedReads = 1000000;
constexpr uint32_t maxPlayedMs = 24u * 60 * 60 * 1000;
constexpr size_t maxStreamBytes = 96 * 1024;
constexpr size_t maxRecordingText = 2 * maxStreamBytes * 4 / 3 + 1024;

struct Recording {
    int32_t rules = rulesVersion;
    GameVariant variant = GameA;
    uint32_t startTick = 0; // the clock when the game began, which seeded the generator
    int32_t phase = 0;      // the step phase the game began in (it carries over)
    uint8_t style = 0;      // the display style
    int32_t volume = 0;     // the volume level
    uint8_t buttonMemory = 255;
    int32_t score = 0;
    uint32_t playedMs = 0;        // from the start to the last frame's end
    uint32_t reads = 0;           // button readings
    uint32_t rests = 0;           // frames shown
    uint32_t checksum = 0;        // of every frame shown, in order
    std::vector<uint8_t> buttons; // the readings, run-length coded
    std::vector<uint8_t> clock;   // the rests that did not end as foretold
};

// The text of a recording, one line (no newline).
std::string recordingText(const Recording& recording);
// A file's whole text: a line for people, then the recording.
std::string recordingFileText(const Recording& recording);

// Reads a recording from a file's text, a link (anything up to "#watch="
// is passed over) or the bare text. Empty `error` on success, else one
// sentence saying what is wrong.
bool parseRecording(const std::string& text, Recording& recording, std::string& error);

// "1,234 in Game A, 10:12 played"
std::string recordingSummary(int32_t score, GameVariant variant, uint32_t playedMs);
std::string withThousands(int64_t value);

// The run-length codes of the two streams, shared by the recorder, the
// reader's check and the player.
//
// Buttons: one token per reading that differs from the one before (the
// first compares with nothing held): varint(run * 20 + code), run = readings
// since the last change that repeated it, code 0-18 = that one button
// toggled, 19 = the whole set follows as a varint.
// Clock: one token per rest that did not end where the game's word put it:
// varint(zigzag(tick - foretold) * 4 + min(run, 3)), then varint(run - 3)
// when run is 3 or more; run = rests since the last such one that did.
constexpr uint32_t buttonCodes = 20;
constexpr uint32_t wholeSetCode = 19;
constexpr uint32_t shortRunLimit = 3;

void putVarint(std::vector<uint8_t>& out, uint32_t value);
// False at the end of the data or on a malformed or oversized number.
bool getVarint(const std::vector<uint8_t>& in, size_t& at, uint32_t& value);
constexpr uint32_t zigzag(int32_t v) { return (static_cast<uint32_t>(v) << 1) ^ (v < 0 ? 0xffffffffu : 0u); }
constexpr int32_t unzigzag(uint32_t v) { return static_cast<int32_t>(v >> 1) ^ -static_cast<int32_t>(v & 1); }

// Walks a button stream: the held set of each reading in turn.
class ButtonStream {
  public:
    explicit ButtonStream(const std::vector<uint8_t>& data) : data_(data) {}
    // False when the stream is malformed or ends before `reads` readings.
    bool next(uint32_t& heldOut);
    bool finishedCleanly() const; // nothing left in the data
  private:
    const std::vector<uint8_t>& data_;
    size_t at_ = 0;
    uint32_t held_ = 0;
    uint32_t runLeft_ = 0;
    bool pendingChange_ = false;
    uint32_t pendingHeld_ = 0;
    bool readToken();
};

// Walks a clock stream: for each rest, whether it ended as foretold, and if
// not, how far from it.
class ClockStream {
  public:
    explicit ClockStream(const std::vector<uint8_t>& data) : data_(data) {}
    bool next(bool& foretold, int32_t& offset);
    bool finishedCleanly() const;

  private:
    const std::vector<uint8_t>& data_;
    size_t at_ = 0;
    uint32_t runLeft_ = 0;
    bool pending_ = false;
    int32_t pendingOffset_ = 0;
    bool readToken();
};
