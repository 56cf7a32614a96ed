#include "rules/random.h"

namespace {

constexpr int stateWords = 31;
constexpr int separation = 3;                // distance between the two taps
constexpr int warmUpDraws = 10 * stateWords; // thrown away after seeding
constexpr int32_t modulus = 2147483647;      // 2^31 - 1

// Before any seed the sequence is the one of seed 1, as in the C library.
struct Generator {
    uint32_t state[stateWords];
    int front; // index of the word that takes the sum
    int rear;
};

Generator generator;
bool seeded = false;

// state[i] = 16807 * state[i - 1] mod (2^31 - 1), by Schrage's method so
// nothing overflows 32 bits; the words are signed in this step.
int32_t parkMillerStep(int32_t word)
{
    const int32_t hi = word / 127773;
    const int32_t lo = word % 127773;
    int32_t next = 16807 * lo - 2836 * hi;
    if (next < 0) next += modulus;
    return next;
}

int32_t draw()
{
    Generator& g = generator;
    g.state[g.front] += g.state[g.rear];
    const auto result = static_cast<int32_t>(g.state[g.front] >> 1);
    g.front = (g.front + 1) % stateWords;
    g.rear = (g.rear + 1) % stateWords;
    return result;
}

} // namespace

void seedRandom(uint32_t seed)
{
    Generator& g = generator;
    if (seed == 0) seed = 1;
    auto word = static_cast<int32_t>(seed);
    g.state[0] = seed;
    for (int i = 1; i < stateWords; ++i) {
        word = parkMillerStep(word);
        g.state[i] = static_cast<uint32_t>(word);
    }
    g.front = separation;
    g.rear = 0;
    seeded = true;
    for (int i = 0; i < warmUpDraws; ++i) draw();
}

int32_t nextRandom()
{
    if (!seeded) seedRandom(1);
    return draw();
}
