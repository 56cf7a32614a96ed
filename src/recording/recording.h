// A player's game kept as what is needed to play it again: how it started,
// every button reading and every frame's rest, the score and a checksum of
// every frame shown. Its text (a file, or a link's #watch= part) is
//
//   bigtop2.RULES.VARIANT.START.PHASE.STYLE.VOLUME.MEMORY.SCORE.PLAYED.READS.RESTS.CHECKSUM.INPUT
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
constexpr int32_t rulesVersion = 2;
// The text's own version (the "bigtop2" that starts it).
constexpr int32_t recordingFormatVersion = 2;

// Bounds on what is read from a stranger: hours of play, far more than a
// game lasts, and files of a few hundred kilobytes at most.
constexpr uint32_t maxRecordedReads = 1000000;
constexpr uint32_t maxPlayedMs = 24u * 60 * 60 * 1000;
constexpr size_t maxStreamBytes = 96 * 1024;
constexpr size_t maxRecordingText = maxStreamBytes * 4 / 3 + 1024;

struct Recording {
    int32_t rules = rulesVersion;
    GameVariant variant = GameA;
    uint32_t startTick = 0; // the clock when the game began, which seeded the generator
    int32_t phase = 0;      // the step phase the game began in (it carries over)
    uint8_t style = 0;      // the display style
    int32_t volume = 0;     // the volume level
    uint8_t buttonMemory = 255;
    int32_t score = 0;
    uint32_t playedMs = 0;      // from the start to the last frame's end
    uint32_t reads = 0;         // button readings
    uint32_t rests = 0;         // frames shown
    uint32_t checksum = 0;      // of every frame shown, in order
    std::vector<uint8_t> input; // every reading and rest, in order (input_code.h)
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

constexpr uint32_t zigzag(int32_t v) { return (static_cast<uint32_t>(v) << 1) ^ (v < 0 ? 0xffffffffu : 0u); }
constexpr int32_t unzigzag(uint32_t v) { return static_cast<int32_t>(v >> 1) ^ -static_cast<int32_t>(v & 1); }
