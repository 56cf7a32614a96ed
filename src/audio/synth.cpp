// The four sound effects, synthesised as a beeper would make them: square and
// pulse waves, but built from their harmonics below the Nyquist frequency so
// that no partial folds back as a whistle, with fades so that every sound
// starts and ends at zero.
#include "audio/synth.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {

constexpr double kRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;
// Each sound peaks at this fraction of full scale, so that any two of them
// mixed at full volume still fit.
constexpr double kPeak = 0.49;

// Band-limited pulse of duty d at phase p (cycles) and frequency f: the
// Fourier series of a +1/-1 pulse without its mean, harmonics faded out
// between 15 and 19 kHz so none reaches the Nyquist frequency. The weights
// are kept while f and d stay the same, and the series is summed by
// Clenshaw's recurrence (one cosine a sample instead of one a harmonic), so
// the browser can make the sounds in a blink at start-up. Past the C
// library's sines and cosines it is only + and *, so builds agree to the bit
// unless their maths libraries differ; the web tests compare the page's
// sounds with the files.
class PulseSeries {
  public:
    double operator()(double p, double f, double duty)
    {
        if (f != f_ || duty != duty_) weigh(f, duty);
        const double t = std::cos(2.0 * kPi * (p - duty / 2.0));
        double b1 = 0, b2 = 0;
        for (size_t k = weights_.size(); k > 0; --k) {
            const double b0 = weights_[k - 1] + 2.0 * t * b1 - b2;
            b2 = b1;
            b1 = b0;
        }
        return t * b1 - b2;
    }

  private:
    void weigh(double f, double duty)
    {
        f_ = f;
        duty_ = duty;
        weights_.clear();
        for (int k = 1; k * f < 19000.0; ++k) {
            const double fk = k * f;
            const double gain = fk < 15000.0 ? 1.0 : 0.5 + 0.5 * std::cos(kPi * (fk - 15000.0) / 4000.0);
            weights_.push_back(gain * 4.0 / (kPi * k) * std::sin(kPi * k * duty));
        }
    }

    double f_ = -1, duty_ = -1;
    std::vector<double> weights_;
};

// Raised-cosine fade in and out over `edge` frames.
double edges(size_t i, size_t n, size_t edge)
{
    if (i < edge) return 0.5 - 0.5 * std::cos(kPi * double(i) / double(edge));
    if (i + edge >= n) return 0.5 - 0.5 * std::cos(kPi * double(n - 1 - i) / double(edge));
    return 1.0;
}

// Scales a synthesised sound to the common peak and rounds it to samples.
std::vector<int16_t> toSamples(const std::vector<double>& v)
{
    double peak = 1e-9;
    for (double x : v) peak = std::max(peak, std::fabs(x));
    std::vector<int16_t> out(v.size());
    for (size_t i = 0; i < v.size(); ++i) out[i] = int16_t(std::lrint(v[i] / peak * kPeak * 32767.0));
    return out;
}

} // namespace

// 560 frames: a falling blip with a quick decay, like a key click.
std::vector<int16_t> tickSound()
{
    const size_t n = 560;
    std::vector<double> v(n), env(n);
    PulseSeries pulse;
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        double f = 2400.0 - 1200.0 * t / 0.0127;
        phase += f / kRate;
        env[i] = std::exp(-t * 320.0) * edges(i, n, 24);
        v[i] = env[i] * pulse(phase, f, 0.5);
    }
    // So short a blip does not average out by itself: take its mean away
    // along the envelope, which keeps both ends at zero.
    double sum = 0, envSum = 0;
    for (size_t i = 0; i < n; ++i) sum += v[i], envSum += env[i];
    for (size_t i = 0; i < n; ++i) v[i] -= sum / envSum * env[i];
    return toSamples(v);
}

// 4772 frames: a bright 3 kHz beep with a little upward chirp at the start.
std::vector<int16_t> bounceSound()
{
    const size_t n = 4772;
    std::vector<double> v(n);
    PulseSeries pulse;
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        double f = t < 0.012 ? 2600.0 + 400.0 * t / 0.012 : 3000.0;
        phase += f / kRate;
        double env = (t < 0.07 ? 1.0 : 1.0 - 0.45 * (t - 0.07) / 0.038) * edges(i, n, 180);
        v[i] = env * pulse(phase, f, 0.5);
    }
    return toSamples(v);
}

// 12780 frames: a harsh buzz near 3 kHz, throbbing 62 times a second and
// roughened by a second, slightly detuned pulse.
std::vector<int16_t> alarmSound()
{
    const size_t n = 12780;
    std::vector<double> v(n);
    PulseSeries pulse1, pulse2;
    double p1 = 0, p2 = 0, chop = 0;
    for (size_t i = 0; i < n; ++i) {
        p1 += 2960.0 / kRate;
        p2 += 3110.0 / kRate;
        chop += 62.0 / kRate;
        // a smooth throb: hard gating would splash partials all over the spectrum
        double gate = 0.675 + 0.325 * std::cos(2.0 * kPi * chop);
        double x = 0.6 * pulse1(p1, 2960.0, 0.3) + 0.4 * pulse2(p2, 3110.0, 0.5);
        v[i] = gate * x * edges(i, n, 220);
    }
    return toSamples(v);
}

// 162114 frames: the show's little waltz. Four bars of 3/4 at about 196 beats
// a minute: a pulse-wave lead over an oom-pah-pah accompaniment whose "pah"
// beats are fast chord arpeggios. Every note has the same loudness, with a
// tiny attack and release and a short gap after it, like a beeper. Narrow
// pulses keep the fundamentals, and so the slow swing of the low notes that
// would be heard as a thump on every beat, small.
std::vector<int16_t> jingleSound()
{
    const size_t n = 162114;
    std::vector<double> out(n, 0.0);
    constexpr int R = -99; // rest / unused arpeggio slot
    // Pitches are semitones from A4 (440 Hz); lengths in sixteenths, 12 a bar.
    struct Note {
        int pitch[3];
        int len;
    };
    const Note lead[] = {
        // bar 1, C: climb the chord and leap to the top
        {{-2, R, R}, 2},
        {{3, R, R}, 2},
        {{7, R, R}, 2},
        {{10, R, R}, 4},
        {{7, R, R}, 2},
        // bar 2, F: swing up and settle down
        {{8, R, R}, 2},
        {{12, R, R}, 2},
        {{10, R, R}, 2},
        {{8, R, R}, 2},
        {{5, R, R}, 4},
        // bar 3, G7: the tension, with a skip at the peak
        {{2, R, R}, 2},
        {{5, R, R}, 2},
        {{8, R, R}, 2},
        {{12, R, R}, 3},
        {{10, R, R}, 1},
        {{8, R, R}, 2},
        // bar 4, C: a flourish and the final high C
        {{7, R, R}, 2},
        {{10, R, R}, 1},
        {{8, R, R}, 1},
        {{7, R, R}, 2},
        {{15, R, R}, 4},
        {{R, R, R}, 2},
    };
    const Note accomp[] = {
        {{-21, R, R}, 4}, {{-17, -14, -9}, 4}, {{-17, -14, -9}, 4}, // C
        {{-16, R, R}, 4}, {{-12, -9, -4}, 4},  {{-12, -9, -4}, 4},  // F
        {{-14, R, R}, 4}, {{-10, -7, -4}, 4},  {{-10, -7, -4}, 4},  // G7
        {{-21, R, R}, 4}, {{-17, -14, -9}, 4}, {{-21, R, R}, 4},    // C, and C again to close
    };
    const double sixteenth = double(n) / 48.0;
    const double arpStep = kRate / 60.0; // chord tones cycle 60 times a second
    auto render = [&](const Note* notes, size_t count, double amp, double duty) {
        PulseSeries pulse;
        double pos = 0, phase = 0;
        for (size_t k = 0; k < count; ++k) {
            size_t start = size_t(pos);
            pos += notes[k].len * sixteenth;
            size_t end = std::min(n, size_t(pos));
            const int* pitch = notes[k].pitch;
            if (pitch[0] == R) continue;
            int tones = pitch[2] != R ? 3 : (pitch[1] != R ? 2 : 1);
            size_t len = end - start;
            size_t gap = size_t(sixteenth * 0.15); // detached notes
            for (size_t i = 0; i + gap < len; ++i) {
                int semi = pitch[size_t(double(i) / arpStep) % size_t(tones)];
                double f = 440.0 * std::pow(2.0, semi / 12.0);
                phase += f / kRate;
                double env = edges(i, len - gap, 90);
                out[start + i] += amp * env * pulse(phase, f, duty);
            }
        }
    };
    render(lead, sizeof lead / sizeof lead[0], 0.30, 0.25);
    render(accomp, sizeof accomp / sizeof accomp[0], 0.12, 0.125);
    return toSamples(out);
}

// Canonical 16-bit mono PCM WAV at 44.1 kHz, the format the game's mixer is
// opened with.
namespace {

void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

void putTag(std::vector<uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

} // namespace

std::vector<uint8_t> wavFile(const std::vector<int16_t>& samples)
{
    const uint32_t dataBytes = uint32_t(samples.size()) * 2;
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    put32(out, dataBytes + 36);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);
    put16(out, 1);
    put32(out, 44100);
    put32(out, 88200);
    put16(out, 2);
    put16(out, 16);
    putTag(out, "data");
    put32(out, dataBytes);
    for (int16_t s : samples) put16(out, uint16_t(s));
    return out;
}

} // namespace synth
