// The recording's text: what it holds comes back as it went in, from a file,
// a link or the bare text; every field of a stranger's text is checked and
// a bad one named; the two run-length streams read as their rules say.
#include "recording/recorder.h"
#include "recording/recording.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace {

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
    // Two readings as before, then A pressed; A let go at once; then L and
    // R both down (a whole set). The rest repeats the last.
    r.buttons = {2 * buttonCodes + ButtonA, 0 * buttonCodes + ButtonA, wholeSetCode};
    putVarint(r.buttons, buttonBit(ButtonL) | buttonBit(ButtonR));
    // One rest as foretold, then one 5 ms early; four more, then one 300 ms late.
    r.clock = {static_cast<uint8_t>(zigzag(-5) << 2 | 1)};
    putVarint(r.clock, zigzag(300) << 2 | shortRunLimit);
    putVarint(r.clock, 4 - shortRunLimit);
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
    EXPECT_EQ(a.buttons, b.buttons);
    EXPECT_EQ(a.clock, b.clock);
}

TEST(RecordingText, ComesBackFromAFileALinkAndTheBareText)
{
    const Recording r = sample();
    const std::string bare = recordingText(r);
    EXPECT_EQ(bare.rfind("bigtop1.1.B.4000000000.2.c.48.11.1234.612345.7.9.0badf00d.", 0), 0u) << bare;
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
    ASSERT_EQ(good.size(), 15u);
    struct Case {
        size_t field;
        std::string value;
        std::string says;
    };
    const std::vector<Case> cases = {
        {0, "hello", "not a Big Top Bounce recording"},
        {0, "bigtop", "not a Big Top Bounce recording"},
        {0, "bigtop2", "recording format 2"},
        {1, "7", "rules version 7, this game plays version 1"},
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
        {14, "A=", "not base64url"},
        {10, "1", "more button readings than it counts"},
        {11, "2", "more frame times than it counts"},
        {13, "_w", "damaged"}, // a varint cut short
        {14, "AA", "damaged"}, // a token saying "as foretold"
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
            EXPECT_TRUE(back.buttons != sample().buttons || back.clock != sample().clock) << cut;
        }
    }
}

TEST(RecordingStreams, ReadAsTheirRunLengthRulesSay)
{
    const Recording r = sample();
    ButtonStream buttons(r.buttons);
    const ButtonSet a = buttonBit(ButtonA);
    const ButtonSet lr = buttonBit(ButtonL) | buttonBit(ButtonR);
    const std::vector<ButtonSet> expected = {0, 0, a, 0, lr, lr, lr};
    for (size_t i = 0; i < expected.size(); ++i) {
        uint32_t held = 99;
        ASSERT_TRUE(buttons.next(held));
        EXPECT_EQ(held, expected[i]) << "reading " << i;
    }
    EXPECT_TRUE(buttons.finishedCleanly());

    ClockStream clock(r.clock);
    const std::vector<int32_t> offsets = {0, -5, 0, 0, 0, 0, 300, 0, 0};
    const std::vector<bool> foretoldAt = {true, false, true, true, true, true, false, true, true};
    for (size_t i = 0; i < offsets.size(); ++i) {
        bool foretold = false;
        int32_t offset = 99;
        ASSERT_TRUE(clock.next(foretold, offset));
        EXPECT_EQ(foretold, foretoldAt[i]) << "rest " << i;
        EXPECT_EQ(offset, offsets[i]) << "rest " << i;
    }
    EXPECT_TRUE(clock.finishedCleanly());

    // A whole set that changes nothing is not a change.
    std::vector<uint8_t> same = {wholeSetCode, 0};
    ButtonStream unchanged(same);
    uint32_t held = 0;
    EXPECT_FALSE(unchanged.next(held));
}

TEST(RecordingStreams, VarintsRoundTripAndRefuseOverlongOnes)
{
    for (const uint32_t v : {0u, 1u, 127u, 128u, 16383u, 16384u, 0xffffffffu}) {
        std::vector<uint8_t> bytes;
        putVarint(bytes, v);
        size_t at = 0;
        uint32_t back = 0;
        ASSERT_TRUE(getVarint(bytes, at, back));
        EXPECT_EQ(back, v);
        EXPECT_EQ(at, bytes.size());
    }
    for (const std::vector<uint8_t>& bad :
         {std::vector<uint8_t>{0x80}, std::vector<uint8_t>{0xff, 0xff, 0xff, 0xff, 0x1f},
          std::vector<uint8_t>{0x80, 0x80, 0x80, 0x80, 0x80, 0x01}}) {
        size_t at = 0;
        uint32_t v = 0;
        EXPECT_FALSE(getVarint(bad, at, v));
    }
    for (const int32_t v : {0, 1, -1, 300, -300, 86400000, -86400000}) EXPECT_EQ(unzigzag(zigzag(v)), v);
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
