// How clean the four embedded sounds are: no slow offset heard as a thump,
// no partials folded back from above the Nyquist frequency, room for any two
// of them mixed at full volume, and silence at both ends so nothing clicks.
// Each test prints its figures, then holds them to the limits of the art.
#include "assets/embedded.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;
constexpr double kFullScale = 32768.0;

struct Sound {
    const char* name;
    const unsigned char* bytes;
    size_t size;
};

const Sound kSounds[] = {
    {"tick", tickWav, tickWavSize},
    {"bounce", bounceWav, bounceWavSize},
    {"alarm", alarmWav, alarmWavSize},
    {"jingle", jingleWav, jingleWavSize},
};

// The samples after the canonical 44-byte header.
std::vector<int> samplesOf(const Sound& sound)
{
    std::vector<int> out;
    for (size_t i = 44; i + 1 < sound.size; i += 2)
        out.push_back(static_cast<int16_t>(static_cast<uint16_t>(sound.bytes[i] | sound.bytes[i + 1] << 8)));
    return out;
}

// Largest mean over any 50 ms stretch (the whole sound when it is shorter),
// as a fraction of full scale.
double worstWindowMean(const std::vector<int>& s)
{
    const size_t window = std::min<size_t>(s.size(), static_cast<size_t>(kRate * 0.05));
    std::vector<double> prefix(s.size() + 1, 0.0);
    for (size_t i = 0; i < s.size(); ++i) prefix[i + 1] = prefix[i] + s[i];
    double worst = 0;
    for (size_t i = 0; i + window <= s.size(); ++i)
        worst = std::max(worst, std::fabs(prefix[i + window] - prefix[i]) / double(window) / kFullScale);
    return worst;
}

int peakOf(const std::vector<int>& s)
{
    int peak = 0;
    for (int v : s) peak = std::max(peak, std::abs(v));
    return peak;
}

// Magnitude spectrum (dB, 0 at the strongest bin) of `size` samples from
// `start`, under a Blackman-Harris window whose side lobes lie below -90 dB.
std::vector<double> spectrumDb(const std::vector<int>& s, size_t start, size_t size)
{
    std::vector<std::complex<double>> a(size);
    for (size_t i = 0; i < size; ++i) {
        const double x = 2.0 * kPi * double(i) / double(size - 1);
        const double w = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
        a[i] = w * s[start + i];
    }
    // iterative radix-2 FFT
    for (size_t i = 1, j = 0; i < size; ++i) {
        size_t bit = size >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= size; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * kPi / double(len));
        for (size_t i = 0; i < size; i += len) {
            std::complex<double> w(1.0);
            for (size_t k = 0; k < len / 2; ++k, w *= step) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    std::vector<double> db(size / 2);
    double top = 1e-30;
    for (size_t k = 0; k < size / 2; ++k) top = std::max(top, std::abs(a[k]));
    for (size_t k = 0; k < size / 2; ++k) db[k] = 20.0 * std::log10(std::max(std::abs(a[k]), 1e-30) / top);
    return db;
}

// Strongest partial (dB below the strongest one) farther than `spread` Hz from
// every multiple of the sound's fundamentals: what a naive square wave folds
// back from above the Nyquist frequency lands there.
double strongestStrayPartialDb(const std::vector<double>& db, size_t size, std::initializer_list<double> fundamentals,
                               double spread)
{
    double worst = -300;
    for (size_t k = 1; k < db.size(); ++k) {
        const double f = double(k) * kRate / double(size);
        if (f < 500.0) continue; // the slow envelope's own skirt
        bool nearHarmonic = false;
        for (double f0 : fundamentals) {
            const double m = std::round(f / f0);
            nearHarmonic = nearHarmonic || (m >= 1 && std::fabs(f - m * f0) <= spread);
        }
        if (!nearHarmonic) worst = std::max(worst, db[k]);
    }
    return worst;
}

TEST(SoundQuality, NoFiftyMillisecondStretchHasAnOffset)
{
    for (const Sound& sound : kSounds) {
        const double mean = worstWindowMean(samplesOf(sound));
        std::printf("  %-6s worst 50 ms mean %.3f %% of full scale\n", sound.name, 100.0 * mean);
        EXPECT_LE(mean, 0.005) << sound.name;
    }
}

TEST(SoundQuality, EverySoundStartsAndEndsAtZero)
{
    for (const Sound& sound : kSounds) {
        const std::vector<int> s = samplesOf(sound);
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(s.front(), 0) << sound.name;
        EXPECT_EQ(s.back(), 0) << sound.name;
    }
}

TEST(SoundQuality, AnyTwoSoundsTogetherStayWithinFullScale)
{
    // Mixed at volume 128 the channels add; the worst case is both peaks at once.
    for (const Sound& a : kSounds)
        for (const Sound& b : kSounds) {
            if (&b < &a) continue;
            const int sum = peakOf(samplesOf(a)) + peakOf(samplesOf(b));
            std::printf("  %-6s + %-6s peak %5d of 32767\n", a.name, b.name, sum);
            EXPECT_LE(sum, 32767) << a.name << " + " << b.name;
        }
}

TEST(SoundQuality, TheThreeKilohertzSquaresHaveNoFoldedPartials)
{
    struct Case {
        const Sound& sound;
        size_t start, size;
        std::initializer_list<double> fundamentals;
        double spread; // Hz around each harmonic that belongs to the sound
    };
    // The bounce's steady 3 kHz part; the middle of the alarm, whose two
    // pulses throb at 62 Hz and so carry side bands round each harmonic.
    const Case cases[] = {
        {kSounds[1], 600, 2048, {3000.0}, 120.0},
        {kSounds[2], 2000, 8192, {2960.0, 3110.0}, 260.0},
    };
    for (const Case& c : cases) {
        const double stray =
            strongestStrayPartialDb(spectrumDb(samplesOf(c.sound), c.start, c.size), c.size, c.fundamentals, c.spread);
        std::printf("  %-6s strongest partial off the harmonics %.1f dB\n", c.sound.name, stray);
        EXPECT_LE(stray, -50.0) << c.sound.name;
    }
}

} // namespace
