// The four sound effects, synthesised as a beeper would make them: square and
// pulse waves with short fades so no sound starts or stops with a click.
#include "assetgen.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

constexpr double kRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;

// Square/pulse wave value (+1/-1) at phase p (cycles), duty d.
double pulse(double p, double duty) { return (p - std::floor(p)) < duty ? 1.0 : -1.0; }

// Raised-cosine fade in and out over `edge` frames.
double edges(size_t i, size_t n, size_t edge)
{
    if (i < edge) return 0.5 - 0.5 * std::cos(kPi * double(i) / double(edge));
    if (i + edge >= n) return 0.5 - 0.5 * std::cos(kPi * double(n - 1 - i) / double(edge));
    return 1.0;
}

int16_t toSample(double v)
{
    v = std::fmax(-1.0, std::fmin(1.0, v));
    return int16_t(std::lrint(v * 32767.0));
}

} // namespace

// 560 frames: a falling blip with a quick decay, like a key click.
std::vector<int16_t> tickSound()
{
    const size_t n = 560;
    std::vector<int16_t> out(n);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        double f = 2400.0 - 1200.0 * t / 0.0127;
        phase += f / kRate;
        double env = std::exp(-t * 320.0) * edges(i, n, 24);
        out[i] = toSample(0.62 * env * pulse(phase, 0.5));
    }
    return out;
}

// 4772 frames: a bright 3 kHz beep with a little upward chirp at the start.
std::vector<int16_t> bounceSound()
{
    const size_t n = 4772;
    std::vector<int16_t> out(n);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        double f = t < 0.012 ? 2600.0 + 400.0 * t / 0.012 : 3000.0;
        phase += f / kRate;
        double env = (t < 0.07 ? 1.0 : 1.0 - 0.45 * (t - 0.07) / 0.038) * edges(i, n, 180);
        out[i] = toSample(0.55 * env * pulse(phase, 0.5));
    }
    return out;
}

// 12780 frames: a harsh buzz near 3 kHz, chopped at 60 Hz and roughened by a
// second slightly detuned pulse.
std::vector<int16_t> alarmSound()
{
    const size_t n = 12780;
    std::vector<int16_t> out(n);
    double p1 = 0, p2 = 0, chop = 0;
    for (size_t i = 0; i < n; ++i) {
        p1 += 2960.0 / kRate;
        p2 += 3110.0 / kRate;
        chop += 62.0 / kRate;
        double gate = pulse(chop, 0.7) > 0 ? 1.0 : 0.35;
        double v = 0.6 * pulse(p1, 0.3) + 0.4 * pulse(p2, 0.5);
        out[i] = toSample(0.6 * gate * v * edges(i, n, 220));
    }
    return out;
}

// 162114 frames: the show's little waltz. Four bars of 3/4 at about 196 beats
// a minute: a square-wave lead over an oom-pah-pah accompaniment whose "pah"
// beats are fast chord arpeggios. Every note has the same loudness, with a
// tiny attack and release and a short gap after it, like a beeper.
std::vector<int16_t> jingleSound()
{
    const size_t n = 162114;
    std::vector<int16_t> out(n, 0);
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
        {{-28, R, R}, 4}, {{-12, -9, -4}, 4},  {{-12, -9, -4}, 4},  // F
        {{-26, R, R}, 4}, {{-10, -7, -4}, 4},  {{-10, -7, -4}, 4},  // G7
        {{-21, R, R}, 4}, {{-17, -14, -9}, 4}, {{-33, R, R}, 4},    // C, low C to close
    };
    const double sixteenth = double(n) / 48.0;
    const double arpStep = kRate / 60.0; // chord tones cycle 60 times a second
    auto render = [&](const Note* notes, size_t count, double amp, double duty) {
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
                phase += 440.0 * std::pow(2.0, semi / 12.0) / kRate;
                double env = edges(i, len - gap, 90);
                out[start + i] = int16_t(out[start + i] + toSample(amp * env * pulse(phase, duty)));
            }
        }
    };
    render(lead, sizeof lead / sizeof lead[0], 0.36, 0.5);
    render(accomp, sizeof accomp / sizeof accomp[0], 0.22, 0.25);
    return out;
}

} // namespace assetgen
