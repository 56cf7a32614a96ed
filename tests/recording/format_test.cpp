// The recording's text: what it holds comes back as it went in, from a file,
// a link or the bare text; every field of a stranger's text is checked and
// a bad one named; the input's code gives back every event and costs little
// for what games mostly do.
#include "recording/input_code.h"
#include "recording/recorder.h"
#include "recording/recording.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace {

// Seven readings: two as before, A pressed, A let go, L and R both down (a
// whole set), held; nine rests: as foretold, woken early, 5 ms early, 300 ms
// late, then the game-over frames.
std::vector<InputEvent> sampleEvents()
{
    const ButtonSet a = buttonBit(ButtonA);
    const ButtonSet lr = buttonBit(ButtonL) | buttonBit(ButtonR);
    using K = InputKind;
    return {{K::Reading, 0},
            {K::Rest, 0, RestEnd::Foretold},
            {K::Reading, 0},
            {K::Rest, 0, RestEnd::Stayed},
            {K::Reading, a},
            {K::Rest, 0, RestEnd::Elsewhere, -5},
            {K::Reading, 0},
            {K::Rest, 0, RestEnd::Foretold},
            {K::Reading, lr},
            {K::Rest, 0, RestEnd::Elsewhere, 300},
            {K::Reading, lr},
            {K::Rest, 0, RestEnd::Foretold},
            {K::Reading, lr},
            {K::Rest, 0, RestEnd::Foretold},
            {K::Rest, 0, RestEnd::Foretold},
            {K::Rest, 0, RestEnd::Stayed}};
}

Recording sample()
{
    Recording r;
    r.variant = GameB;
    r.startTick = 4000000000u;
    r.phase = 2;
    r.style = 1;
    r.volume = 48;
    r.buttonMemory = ButtonR;
    r.score = 1234;
    r.playedMs = 612345;
    r.reads = 7;
    r.rests = 9;
    r.checksum = 0x0badf00d;
    r.input = encodeInput(sampleEvents());
    return r;
}

void expectSame(const Recording& a, const Recording& b)
{
    EXPECT_EQ(a.rules, b.rules);
    EXPECT_EQ(a.variant, b.variant);
    EXPECT_EQ(a.startTick, b.startTick);
    EXPECT_EQ(a.phase, b.phase);
    EXPECT_EQ(a.style, b.style);
    EXPECT_EQ(a.volume, b.volume);
    EXPECT_EQ(a.buttonMemory, b.buttonMemory);
    EXPECT_EQ(a.score, b.score);
    EXPECT_EQ(a.playedMs, b.playedMs);
    EXPECT_EQ(a.reads, b.reads);
    EXPECT_EQ(a.rests, b.rests);
    EXPECT_EQ(a.checksum, b.checksum);
    EXPECT_EQ(a.input, b.input);
}

TEST(RecordingText, ComesBackFromAFileALinkAndTheBareText)
{
    const Recording r = sample();
    const std::string bare = recordingText(r);
    EXPECT_EQ(bare.rfind("bigtop2.2.B.4000000000.2.c.48.11.1234.612345.7.9.0badf00d.", 0), 0u) << bare;
    for (const std::string& text : {bare, recordingFileText(r), "https://bigtop.example/play/#watch=" + bare,
                                    "  \r\n# a note\r\n" + bare + " \r\n"}) {
        Recording back;
        std::string error;
        ASSERT_TRUE(parseRecording(text, back, error)) << error << "\n" << text;
        EXPECT_EQ(error, "");
        expectSame(r, back);
    }
    // A link stays URL-safe: nothing a browser would change.
    for (const char c : bare)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_') << c;
    EXPECT_EQ(recordingFileText(r).rfind("# Big Top Bounce recording: 1,234 in Game B, 10:12 played", 0), 0u);
}

TEST(RecordingText, EveryFieldIsCheckedAndABadOneNamed)
{
    const std::vector<std::string> good = [] {
        std::vector<std::string> fields;
        const std::string text = recordingText(sample());
        size_t at = 0;
        for (size_t dot; (dot = text.find('.', at)) != std::string::npos; at = dot + 1)
            fields.push_back(text.substr(at, dot - at));
        fields.push_back(text.substr(at));
        return fields;
    }();
    ASSERT_EQ(good.size(), 14u);
    struct Case {
        size_t field;
        std::string value;
        std::string says;
    };
    const std::vector<Case> cases = {
        {0, "hello", "not a Big Top Bounce recording"},
        {0, "bigtop", "not a Big Top Bounce recording"},
        {0, "bigtop1", "recording format 1, this game reads format 2"},
        {1, "1", "rules version 1, this game plays version 2"},
        {1, "x", "rules version is not a number"},
        {2, "C", "neither A nor B"},
        {3, "4294967296", "start tick"},
        {3, "-1", "start tick"},
        {4, "3", "step phase"},
        {5, "M", "display style"},
        {6, "17", "volume"},
        {6, "144", "volume"},
        {7, "19", "button memory"},
        {8, "2147483648", "score"},
        {8, "01", "score"},
        {9, "86400001", "time played"},
        {10, "0", "button readings is out of range"},
        {10, "1000001", "button readings is out of range"},
        {11, "2000001", "frames is out of range"},
        {12, "0BADF00D", "checksum"},
        {12, "badf00d", "checksum"},
        {13, "A+", "not base64url"},
        {13, "AAAAA", "not base64url"},
        {13, "Bh", "not base64url"}, // stray bits in the last character
        {13, "A=", "not base64url"},
        {10, "1", "does not hold the readings and frames it counts"},
        {11, "2", "does not hold the readings and frames it counts"},
        {10, "8", "does not hold the readings and frames it counts"}, // the end mark read as an event
        {13, "AAAA", "damaged"},                                      // three bytes: not even the coder's start
        {13, "", "damaged"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> fields = good;
        fields[c.field] = c.value;
        std::string text;
        for (size_t i = 0; i < fields.size(); ++i) text += (i ? "." : "") + fields[i];
        Recording r;
        std::string error;
        EXPECT_FALSE(parseRecording(text, r, error)) << text;
        EXPECT_NE(error.find(c.says), std::string::npos) << "field " << c.field << " = " << c.value << ": " << error;
    }
}

TEST(RecordingText, CutMissingAndOversizedTextsAreRefused)
{
    const std::string text = recordingText(sample());
    Recording r;
    std::string error;
    for (const std::string& bad : {std::string(), std::string("# only a note\n"), text.substr(0, text.rfind('.')),
                                   text + ".AA", std::string(maxRecordingText + 1, 'A')}) {
        EXPECT_FALSE(parseRecording(bad, r, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    // Cut anywhere, a text never reads as the whole.
    for (size_t cut = 0; cut < text.size(); ++cut) {
        Recording back;
        if (parseRecording(text.substr(0, cut), back, error)) {
            EXPECT_NE(back.input, sample().input) << cut;
        }
    }
    // Bytes after the counted input are refused too.
    Recording longer = sample();
    longer.input.push_back(0);
    EXPECT_FALSE(parseRecording(recordingText(longer), r, error));
    EXPECT_EQ(error, "its input goes on past what it counts");
}

void expectSameEvents(const std::vector<InputEvent>& a, const std::vector<InputEvent>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].kind, b[i].kind) << "event " << i;
        if (a[i].kind == InputKind::Reading) {
            EXPECT_EQ(a[i].held, b[i].held) << "event " << i;
        } else {
            EXPECT_EQ(a[i].end, b[i].end) << "event " << i;
            EXPECT_EQ(a[i].offset, b[i].offset) << "event " << i;
        }
    }
}

// A long made-up game: every kind of change and rest, offsets up to a day
// either way, runs of all lengths; a fixed seed.
std::vector<InputEvent> manyEvents()
{
    std::vector<InputEvent> events;
    uint32_t seed = 12345;
    const auto random = [&seed](uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    ButtonSet held = 0;
    for (int i = 0; i < 20000; ++i) {
        if (random(3) != 0) {
            const uint32_t how = random(10);
            if (how < 5) held ^= buttonBit(static_cast<int>(random(buttonCount)));
            if (how == 5) held = random(1u << buttonCount);
            events.push_back({InputKind::Reading, held});
        } else {
            InputEvent rest{InputKind::Rest};
            const uint32_t how = random(6);
            rest.end = how < 3 ? RestEnd::Foretold : how < 5 ? RestEnd::Stayed : RestEnd::Elsewhere;
            if (rest.end == RestEnd::Elsewhere) {
                const int32_t limit = static_cast<int32_t>(maxPlayedMs);
                const int32_t pick[] = {1, -1, 2, -300, limit, -limit, static_cast<int32_t>(random(1000000)) + 1};
                rest.offset = pick[random(7)];
            }
            events.push_back(rest);
        }
    }
    return events;
}

TEST(InputCode, EveryEventComesBackAndEveryByteIsUsed)
{
    for (const std::vector<InputEvent>& events : {sampleEvents(), manyEvents()}) {
        const std::vector<uint8_t> bytes = encodeInput(events);
        uint32_t reads = 0;
        uint32_t rests = 0;
        for (const InputEvent& e : events) (e.kind == InputKind::Reading ? reads : rests) += 1;
        std::vector<InputEvent> back;
        ASSERT_TRUE(decodeInput(bytes, reads, rests, back));
        expectSameEvents(back, events);
        // Counted one short either way, or cut, or with a byte more: never the whole.
        EXPECT_FALSE(decodeInput(bytes, reads - 1, rests, back));
        EXPECT_FALSE(decodeInput(bytes, reads, rests - 1, back));
        for (size_t cut : {size_t{0}, size_t{1}, bytes.size() / 2, bytes.size() - 1}) {
            EXPECT_FALSE(decodeInput(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut), reads, rests, back))
                << cut;
        }
        std::vector<uint8_t> more = bytes;
        more.push_back(0);
        EXPECT_FALSE(decodeInput(more, reads, rests, back));
    }
}

TEST(InputCode, WhatAGameMostlyDoesCostsNextToNothing)
{
    // Probabilities of 12 bits that learn by sixteenths settle at 4081/4096 for
    // a bit that never changes: about 0.005 bits each. Ten minutes of frames
    // nobody touched (5,000 readings and rests, two bits each: its kind, and
    // unchanged or as foretold) then come to about 13 bytes, with a few for
    // the learning, the end mark's 2 and the coder's own 4.
    std::vector<InputEvent> quiet;
    for (int i = 0; i < 5000; ++i) {
        quiet.push_back({InputKind::Reading, 0});
        quiet.push_back({InputKind::Rest, 0, RestEnd::Foretold});
    }
    EXPECT_LE(encodeInput(quiet).size(), 26u);
    // A press woken early and its release: two changes that follow each
    // other, costing a few bits each once learnt, not bytes.
    std::vector<InputEvent> taps;
    for (int i = 0; i < 1000; ++i) {
        const ButtonSet button = buttonBit(i % 3 == 0 ? ButtonL : ButtonR);
        for (const InputEvent& e :
             {InputEvent{InputKind::Reading, 0}, InputEvent{InputKind::Rest, 0, RestEnd::Stayed},
              InputEvent{InputKind::Reading, button}, InputEvent{InputKind::Rest, 0, RestEnd::Stayed},
              InputEvent{InputKind::Reading, 0}, InputEvent{InputKind::Rest, 0, RestEnd::Foretold}}) {
            taps.push_back(e);
        }
    }
    EXPECT_LE(encodeInput(taps).size(), 1000u * 3 / 8 + 26);
}

TEST(InputCode, AnOffsetBeyondADayOrNothingIsRefused)
{
    const int32_t limit = static_cast<int32_t>(maxPlayedMs);
    for (const int32_t offset : {limit + 1, -limit - 1, INT32_MAX, INT32_MIN}) {
        const std::vector<InputEvent> events = {{InputKind::Reading, 0},
                                                {InputKind::Rest, 0, RestEnd::Elsewhere, offset}};
        std::vector<InputEvent> back;
        EXPECT_FALSE(decodeInput(encodeInput(events), 1, 1, back)) << offset;
    }
    for (const int32_t v : {0, 1, -1, 300, -300, limit, -limit}) EXPECT_EQ(unzigzag(zigzag(v)), v);
}

TEST(RecordingSummary, UsesThousandsSeparatorsAndMinutesAndSeconds)
{
    struct Case {
        int32_t score;
        GameVariant variant;
        uint32_t ms;
        const char* says;
    };
    for (const Case& c :
         {Case{0, GameA, 999, "0 in Game A, 0:00 played"}, Case{999, GameB, 59999, "999 in Game B, 0:59 played"},
          Case{1000, GameA, 60000, "1,000 in Game A, 1:00 played"},
          Case{1234, GameA, 612000, "1,234 in Game A, 10:12 played"},
          Case{1234567, GameB, 3600000, "1,234,567 in Game B, 60:00 played"}}) {
        EXPECT_EQ(recordingSummary(c.score, c.variant, c.ms), c.says);
    }
}

} // namespace

namespace {

// The checksum's rule written out afresh: FNV-1a over each row's pixels in
// little-endian 64-bit words, a row's last pixels (fewer than eight) one by one.
uint64_t referenceHash(const SDL_Surface* s)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        int x = 0;
        for (; x + 8 <= s->w; x += 8) {
            uint64_t word = 0;
            for (int k = 0; k < 8; ++k) word |= static_cast<uint64_t>(row[x + k]) << (8 * k);
            hash = (hash ^ word) * 0x100000001b3ull;
        }
        for (; x < s->w; ++x) hash = (hash ^ row[x]) * 0x100000001b3ull;
    }
    return hash;
}

TEST(FrameHash, EveryShownPixelCountsAndNothingElse)
{
    // 21 pixels wide: two whole words and five left over, in rows padded to 24.
    SDL_Surface* a = SDL_CreateRGBSurface(SDL_SWSURFACE, 21, 5, 8, 0, 0, 0, 0);
    SDL_Surface* b = SDL_CreateRGBSurface(SDL_SWSURFACE, 21, 5, 8, 0, 0, 0, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_GT(a->pitch, a->w);
    for (int y = 0; y < a->h; ++y) {
        for (int x = 0; x < a->pitch; ++x) {
            static_cast<uint8_t*>(a->pixels)[y * a->pitch + x] = static_cast<uint8_t>(x * 7 + y * 13);
            static_cast<uint8_t*>(b->pixels)[y * b->pitch + x] = static_cast<uint8_t>(x * 7 + y * 13);
        }
    }
    EXPECT_EQ(frameHash(a), referenceHash(a));
    const uint64_t before = frameHash(a);
    // The padding beyond a row's last pixel is not shown and does not count.
    static_cast<uint8_t*>(b->pixels)[b->pitch - 1] ^= 0xff;
    EXPECT_EQ(frameHash(b), before);
    // Any shown pixel does: corners, a whole word's last, a leftover one.
    for (const auto& [x, y] :
         {std::pair{0, 0}, std::pair{20, 0}, std::pair{0, 4}, std::pair{20, 4}, std::pair{7, 2}, std::pair{16, 3}}) {
        uint8_t& pixel = static_cast<uint8_t*>(a->pixels)[y * a->pitch + x];
        pixel ^= 1;
        EXPECT_NE(frameHash(a), before) << x << "," << y;
        pixel ^= 1;
    }
    EXPECT_EQ(frameHash(a), before);
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
}

} // namespace
