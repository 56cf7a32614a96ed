/*
 * Turns a Recording into one line of text and back. The line is the magic word with the format
 * number, twelve dot-separated header fields, and the input stream in unpadded URL-safe base64; a
 * file adds a '#' line for people, and a link carries the line after #watch=. parseRecording finds
 * that line, checks each field's range and spelling, and last decodes the stream to confirm it
 * holds exactly the readings and rests the header counts.
 */
#include "recording/recording.h"

#include "recording/input_code.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* magic = "bigtop";
constexpr const char* linkMark = "#watch=";
// The magic-and-format field, twelve header fields and the input.
constexpr int fieldCount = 14;
constexpr char base64Url[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Bits are taken six at a time from the top as bytes come in; a tail of 2 or 4 bits is padded with
// zeros into one more character, so 1 byte gives 2 characters, 2 give 3 and 3 give 4, matching the
// reserve.
std::string base64(const std::vector<uint8_t>& bytes)
{
    std::string out;
    out.reserve((bytes.size() * 4 + 2) / 3);
    uint32_t bits = 0;
    int count = 0;
    for (const uint8_t b : bytes) {
        bits = (bits << 8) | b;
        count += 8;
        while (count >= 6) {
            count -= 6;
            out += base64Url[(bits >> count) & 63];
        }
    }
    if (count > 0) out += base64Url[(bits << (6 - count)) & 63];
    return out;
}

int base64Value(char c)
{
    // strchr would match the terminator for '\0', so it is refused before the search.
    const char* found = c == '\0' ? nullptr : std::strchr(base64Url, c);
    return found == nullptr ? -1 : static_cast<int>(found - base64Url);
}

// Unpadded URL-safe base64; false on any other character or a tail that
// cannot end a whole byte.
bool unbase64(const std::string& text, std::vector<uint8_t>& out)
{
    out.clear();
    // A lone last character holds 6 bits, too few for a byte.
    if (text.size() % 4 == 1) return false;
    uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const int v = base64Value(c);
        if (v < 0) return false;
        bits = (bits << 6) | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<uint8_t>(bits >> count));
        }
    }
    // The leftover bits of the last character are zero in a text we wrote.
    return (bits & ((1u << count) - 1)) == 0;
}

// A decimal number without sign or leading zeros, at most `limit`.
bool parseNumber(const std::string& field, uint64_t limit, uint64_t& value)
{
    // Ten digits at most keeps the value under ten billion, well inside 64 bits, before the limit
    // is applied; no leading zeros means 7 cannot be written 07, though 0 itself passes.
    if (field.empty() || field.size() > 10 || (field.size() > 1 && field[0] == '0')) return false;
    value = 0;
    for (const char c : field) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value <= limit;
}

bool parseHex32(const std::string& field, uint32_t& value)
{
    // Exactly eight lowercase digits, as recordingText prints them; uppercase is refused.
    if (field.size() != 8) return false;
    value = 0;
    for (const char c : field) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (digit < 0) return false;
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
    return true;
}

// The recording's own text out of a file or a link.
std::string recordingPart(const std::string& text)
{
    // Everything after the link mark is taken, so a whole link works as well as the bare line.
    const size_t link = text.find(linkMark);
    std::string rest = link == std::string::npos ? text : text.substr(link + std::strlen(linkMark));
    // A file: lines for people start with '#'; the first other line is it.
    size_t at = 0;
    while (at < rest.size()) {
        size_t end = rest.find('\n', at);
        if (end == std::string::npos) end = rest.size();
        std::string line = rest.substr(at, end - at);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        size_t lead = 0;
        while (lead < line.size() && (line[lead] == ' ' || line[lead] == '\t')) ++lead;
        line.erase(0, lead);
        // Lines are trimmed of spaces, tabs and a carriage return first, so indented or CRLF files
        // read the same; a text with no such line gives the empty string, which then fails the
        // magic check.
        if (!line.empty() && line[0] != '#') return line;
        at = end + 1;
    }
    return {};
}

bool fail(std::string& error, const std::string& what)
{
    error = what;
    return false;
}

// The input must hold exactly the readings and rests the header counts.
bool inputAddsUp(const Recording& r, std::string& error)
{
    InputDecoder decoder(r.input);
    uint32_t reads = 0;
    uint32_t rests = 0;
    // Events are decoded until both counts are met; one reading or rest beyond its count fails at
    // once.
    while (reads < r.reads || rests < r.rests) {
        InputEvent event;
        if (!decoder.next(event)) return fail(error, "its input is damaged");
        (event.kind == InputKind::Reading ? reads : rests) += 1;
        if (reads > r.reads || rests > r.rests) {
            return fail(error, "its input does not hold the readings and frames it counts");
        }
    }
    // With the counts met, the decoder must see the end mark with every byte used; extra bytes
    // that still decode are reported as input past the count, anything else as damage.
    if (decoder.finishedCleanly()) return true;
    return fail(error, decoder.bytesLeft() && !decoder.overran() ? "its input goes on past what it counts"
                                                                 : "its input is damaged");
}

} // namespace

std::string withThousands(int64_t value)
{
    // For 1234567 the seven digits get commas before the second and fifth digit, giving 1,234,567.
    const std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out = value < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string recordingSummary(int32_t score, GameVariant variant, uint32_t playedMs)
{
    const uint32_t seconds = playedMs / 1000;
    char played[32];
    std::snprintf(played, sizeof played, "%u:%02u", seconds / 60, seconds % 60);
    return withThousands(score) + " in Game " + (variant == GameA ? "A" : "B") + ", " + played + " played";
}

std::string recordingText(const Recording& r)
{
    char head[256];
    // Fields follow the order parseRecording reads them: format, rules, variant, start tick,
    // phase, style, volume, button memory, score, time played, readings, frames, checksum; style 0
    // is m, any other is c.
    std::snprintf(head, sizeof head, "%s%d.%d.%c.%u.%d.%c.%d.%u.%d.%u.%u.%u.%08x.", magic, recordingFormatVersion,
                  static_cast<int>(r.rules), r.variant == GameA ? 'A' : 'B', r.startTick, static_cast<int>(r.phase),
                  r.style == 0 ? 'm' : 'c', static_cast<int>(r.volume), r.buttonMemory, static_cast<int>(r.score),
                  r.playedMs, r.reads, r.rests, r.checksum);
    return head + base64(r.input);
}

std::string recordingFileText(const Recording& r)
{
    // The leading '#' line is skipped by recordingPart, so the file parses from its second line.
    return "# Big Top Bounce recording: " + recordingSummary(r.score, r.variant, r.playedMs) +
           " (check it with bigtop --verify, watch it with bigtop --watch)\n" + recordingText(r) + "\n";
}

bool parseRecording(const std::string& text, Recording& r, std::string& error)
{
    error.clear();
    // On failure the recording keeps only the fields parsed before the one that failed.
    r = Recording{};
    // The size is checked before anything is split, which readBounded's extra byte allows.
    if (text.size() > maxRecordingText) return fail(error, "it is too long to be a recording");
    const std::string line = recordingPart(text);
    std::vector<std::string> fields;
    size_t at = 0;
    for (;;) {
        const size_t dot = line.find('.', at);
        fields.push_back(line.substr(at, dot == std::string::npos ? std::string::npos : dot - at));
        // Splitting stops after fifteen fields, so a line of many dots cannot make many strings;
        // too many then fails the count check.
        if (dot == std::string::npos || fields.size() > fieldCount) break;
        at = dot + 1;
    }
    const std::string& head = fields[0];
    // compare also fails for a field shorter than the magic.
    if (head.compare(0, std::strlen(magic), magic) != 0) return fail(error, "it is not a Big Top Bounce recording");
    uint64_t value = 0;
    if (!parseNumber(head.substr(std::strlen(magic)), 1000000, value)) {
        return fail(error, "it is not a Big Top Bounce recording");
    }
    // The format is checked before the field count, so a line of another format is reported by its
    // number.
    if (value != recordingFormatVersion) {
        return fail(error, "it is written in recording format " + std::to_string(value) + ", this game reads format " +
                               std::to_string(recordingFormatVersion));
    }
    if (fields.size() != fieldCount) return fail(error, "it has the wrong number of fields");
    if (!parseNumber(fields[1], 1000000, value)) return fail(error, "its rules version is not a number");
    r.rules = static_cast<int32_t>(value);
    if (r.rules != rulesVersion) {
        return fail(error, "it was played under rules version " + std::to_string(r.rules) +
                               ", this game plays version " + std::to_string(rulesVersion));
    }
    if (fields[2] != "A" && fields[2] != "B") return fail(error, "its game is neither A nor B");
    r.variant = fields[2] == "A" ? GameA : GameB;
    if (!parseNumber(fields[3], UINT32_MAX, value)) return fail(error, "its start tick is not a 32-bit number");
    r.startTick = static_cast<uint32_t>(value);
    if (!parseNumber(fields[4], 2, value)) return fail(error, "its step phase is not 0, 1 or 2");
    r.phase = static_cast<int32_t>(value);
    if (fields[5] != "m" && fields[5] != "c") return fail(error, "its display style is neither m nor c");
    r.style = fields[5] == "m" ? 0 : 1;
    if (!parseNumber(fields[6], 128, value) || value % 16 != 0) return fail(error, "its volume is not 0-128 in 16s");
    r.volume = static_cast<int32_t>(value);
    // 255 is the only value at or above buttonCount that passes.
    if (!parseNumber(fields[7], 255, value) || (value >= buttonCount && value != 255)) {
        return fail(error, "its button memory is not a button");
    }
    r.buttonMemory = static_cast<uint8_t>(value);
    if (!parseNumber(fields[8], INT32_MAX, value)) return fail(error, "its score is not a number");
    r.score = static_cast<int32_t>(value);
    if (!parseNumber(fields[9], maxPlayedMs, value)) return fail(error, "its time played is out of range");
    r.playedMs = static_cast<uint32_t>(value);
    // No readings is refused, as finishGameRecording never makes such a recording.
    if (!parseNumber(fields[10], maxRecordedReads, value) || value == 0) {
        return fail(error, "its count of button readings is out of range");
    }
    r.reads = static_cast<uint32_t>(value);
    if (!parseNumber(fields[11], 2 * maxRecordedReads, value))
        return fail(error, "its count of frames is out of range");
    r.rests = static_cast<uint32_t>(value);
    if (!parseHex32(fields[12], r.checksum)) return fail(error, "its checksum is not 8 hex digits");
    // The base64 is bounded before decoding, so it cannot decode to much more than the recorder's
    // stream buffer holds.
    if (fields[13].size() > maxStreamBytes * 4 / 3 + 4) return fail(error, "its input is too long");
    if (!unbase64(fields[13], r.input)) return fail(error, "its input is not base64url");
    // The last check: the stream must decode to exactly the counted events.
    return inputAddsUp(r, error);
}
