// The game's generator must give glibc's rand() sequence for every seed, so
// that a replay is the same game on every C library and in the browser.
#include "rules/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// glibc's TYPE_3 generator as its documentation of the recurrence puts it:
// r[0] = seed, r[i] = 16807 r[i-1] mod (2^31 - 1) for i < 31, r[i] = r[i-31]
// for i < 34, then r[i] = r[i-3] + r[i-31] mod 2^32; the k-th result is
// r[k + 344] >> 1. Written out plainly, with 64-bit products.
std::vector<int32_t> documentedSequence(uint32_t seed, int count)
{
    if (seed == 0) seed = 1;
    std::vector<uint32_t> r(344 + count);
    r[0] = seed;
    for (int i = 1; i < 31; ++i) {
        int64_t word = (16807 * static_cast<int64_t>(static_cast<int32_t>(r[i - 1]))) % 2147483647;
        if (word < 0) word += 2147483647;
        r[i] = static_cast<uint32_t>(word);
    }
    for (int i = 31; i < 34; ++i) r[i] = r[i - 31];
    for (size_t i = 34; i < r.size(); ++i) r[i] = r[i - 3] + r[i - 31];
    std::vector<int32_t> out;
    for (int k = 0; k < count; ++k) out.push_back(static_cast<int32_t>(r[k + 344] >> 1));
    return out;
}

std::vector<int32_t> drawn(uint32_t seed, int count)
{
    seedRandom(seed);
    std::vector<int32_t> out;
    for (int i = 0; i < count; ++i) out.push_back(nextRandom());
    return out;
}

TEST(Random, SeedOneGivesTheWellKnownFirstValues)
{
    const std::vector<int32_t> expected = {1804289383, 846930886, 1681692777, 1714636915, 1957747793,
                                           424238335,  719885386, 1649760492, 596516649,  1189641421};
    EXPECT_EQ(documentedSequence(1, 10), expected);
    EXPECT_EQ(drawn(1, 10), expected);
    // srand(0) is taken as srand(1).
    EXPECT_EQ(drawn(0, 10), expected);
}

TEST(Random, FollowsTheRecurrenceForTickLikeSeeds)
{
    // Seeds as the game takes them: the tick count at a player's game start,
    // from the first seconds up to weeks of uptime and past 2^31.
    for (const uint32_t seed : {2u, 937u, 5123u, 86400000u, 2147483647u, 3000000000u, 4294967295u}) {
        SCOPED_TRACE(seed);
        EXPECT_EQ(drawn(seed, 2000), documentedSequence(seed, 2000));
    }
}

TEST(Random, MatchesTheHostCLibraryWhereThatIsGlibc)
{
#ifdef __GLIBC__
    for (const uint32_t seed : {1u, 5123u, 3000000000u}) {
        SCOPED_TRACE(seed);
        srand(seed);
        std::vector<int32_t> host;
        for (int i = 0; i < 1000; ++i) host.push_back(rand());
        EXPECT_EQ(drawn(seed, 1000), host);
    }
#else
    GTEST_SKIP() << "the host C library is not glibc; the recurrence tests above still pin the sequence";
#endif
}

} // namespace
