#include "app/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "app/SoundBank.h"

namespace surati {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPeak = 0.5;  // -6 dBFS: loud enough over music-less play, never harsh
// The loudness every clip is brought to: that of the quietest one at the peak.
constexpr double kLoudness = -19.0;

struct Clip {
    std::vector<double> s;
    int rate;
    int at(double seconds) const {
        return std::clamp(static_cast<int>(std::lround(seconds * rate)), 0,
                          static_cast<int>(s.size()));
    }
};

using Partials = std::array<std::pair<double, double>, 4>;

// One voice: harmonic (or bell-like) partials over a gliding pitch, shaped by
// a short attack, an exponential decay and a release at its end.
struct Tone {
    double at = 0, dur = 0;
    double f0 = 440, f1 = 0, glide = 0;  // f1 = 0: no glide; glide = 0: over the whole tone
    double amp = 1;
    double attack = 0.004, decay = 0, release = 0.01;  // decay = 0: held
    Partials partials = {{{1, 1}}};  // frequency ratio, amplitude; amplitude 0 ends the list
    double vibratoHz = 0, vibratoDepth = 0;  // depth as a fraction of pitch
};

void add(Clip& c, const Tone& t) {
    const int begin = c.at(t.at), end = c.at(t.at + t.dur);
    const double nyquist = 0.5 * c.rate;
    const double glide = t.glide > 0 ? t.glide : t.dur;
    std::array<double, 4> phase{};
    for (int i = begin; i < end; ++i) {
        const double u = static_cast<double>(i - begin) / c.rate;
        double f = t.f0;
        if (t.f1 > 0) f = t.f0 * std::pow(t.f1 / t.f0, std::min(u / glide, 1.0));
        if (t.vibratoHz > 0) f *= 1 + t.vibratoDepth * std::sin(kTwoPi * t.vibratoHz * u);
        double env = t.amp;
        if (u < t.attack) env *= u / t.attack;
        if (t.decay > 0) env *= std::exp(-u / t.decay);
        const double left = t.dur - u;
        if (left < t.release) env *= std::max(left, 0.0) / t.release;
        double v = 0;
        for (std::size_t k = 0; k < t.partials.size(); ++k) {
            if (t.partials[k].second == 0) break;
            const double fk = f * t.partials[k].first;
            if (fk >= nyquist) continue;  // low rates would fold it back as a wrong note
            phase[k] += kTwoPi * fk / c.rate;
            v += t.partials[k].second * std::sin(phase[k]);
        }
        c.s[i] += env * v;
    }
}

// Band-passed noise whose band sweeps from lo0..hi0 to lo1..hi1: a swish.
struct Noise {
    double at = 0, dur = 0, amp = 1;
    double attack = 0.01, decay = 0;
    double lo0 = 500, hi0 = 2000, lo1 = 500, hi1 = 2000;
};

void add(Clip& c, const Noise& n) {
    const int begin = c.at(n.at), end = c.at(n.at + n.dur);
    std::uint32_t state = 0x2545F491u;  // fixed: a clip sounds the same every time
    double lowA = 0, lowB = 0;
    for (int i = begin; i < end; ++i) {
        const double u = static_cast<double>(i - begin) / c.rate;
        const double p = n.dur > 0 ? u / n.dur : 0;
        state = state * 1664525u + 1013904223u;
        const double x = static_cast<double>(state >> 8) / (1u << 23) - 1.0;
        const double lo = n.lo0 + (n.lo1 - n.lo0) * p, hi = n.hi0 + (n.hi1 - n.hi0) * p;
        lowA += (1 - std::exp(-kTwoPi * hi / c.rate)) * (x - lowA);
        lowB += (1 - std::exp(-kTwoPi * lo / c.rate)) * (x - lowB);
        double env = n.amp;
        if (u < n.attack) env *= u / n.attack;
        if (n.decay > 0) env *= std::exp(-u / n.decay);
        const double left = n.dur - u;
        if (left < 0.01) env *= std::max(left, 0.0) / 0.01;
        c.s[i] += env * (lowA - lowB);
    }
}

constexpr Partials kSoft = {{{1, 1}, {2, 0.15}}};
constexpr Partials kBell = {{{1, 1}, {2, 0.3}, {3, 0.1}, {4.2, 0.04}}};
constexpr Partials kReed = {{{1, 1}, {2, 0.25}, {3, 0.3}, {5, 0.1}}};
constexpr Partials kBrass = {{{1, 1}, {2, 0.5}, {3, 0.3}, {4, 0.15}}};

void click(Clip& c) {
    add(c, Tone{.dur = 0.08,
                .f0 = 1700,
                .f1 = 1150,
                .glide = 0.03,
                .attack = 0.001,
                .decay = 0.014,
                .partials = {{{1, 1}, {2, 0.2}}}});
    add(c, Noise{.dur = 0.006,
                 .amp = 0.5,
                 .attack = 0.0005,
                 .lo0 = 2000,
                 .hi0 = 6000,
                 .lo1 = 2000,
                 .hi1 = 6000});
}

// Two rising bell notes, the usual "you got something" chime.
void coin(Clip& c) {
    add(c, Tone{.dur = 0.1, .f0 = 987.77, .attack = 0.002, .decay = 0.06, .partials = kBell});
    add(c, Tone{.at = 0.075,
                .dur = 0.525,
                .f0 = 1318.51,
                .attack = 0.002,
                .decay = 0.16,
                .partials = kBell});
}

// A small upward pop as the letter lands; taking it back is the same pop falling.
void write(Clip& c) {
    add(c, Tone{.dur = 0.1,
                .f0 = 720,
                .f1 = 1200,
                .glide = 0.05,
                .attack = 0.003,
                .decay = 0.03,
                .partials = kSoft});
}

void delLetter(Clip& c) {
    add(c, Tone{.dur = 0.12,
                .f0 = 620,
                .f1 = 310,
                .glide = 0.07,
                .attack = 0.003,
                .decay = 0.035,
                .partials = kSoft});
}

// Two low falling notes: clearly "no", but not a buzzer.
void wrong(Clip& c) {
    add(c, Tone{.dur = 0.19,
                .f0 = 329.63,
                .attack = 0.01,
                .decay = 0.12,
                .release = 0.03,
                .partials = kReed});
    add(c, Tone{.at = 0.17,
                .dur = 0.28,
                .f0 = 246.94,
                .f1 = 233.08,
                .attack = 0.015,
                .decay = 0.14,
                .release = 0.04,
                .partials = kReed,
                .vibratoHz = 6,
                .vibratoDepth = 0.012});
}

// A rising major arpeggio that rings out.
void right(Clip& c) {
    const double notes[] = {783.99, 987.77, 1174.66, 1567.98};
    for (int i = 0; i < 4; ++i) {
        const double at = 0.08 * i;
        add(c, Tone{.at = at,
                    .dur = 0.9 - at,
                    .f0 = notes[i],
                    .attack = 0.003,
                    .decay = i == 3 ? 0.3 : 0.16,
                    .release = 0.05,
                    .partials = kBell});
    }
}

// A short fanfare into a held chord with a few sparkles above it.
void victory(Clip& c) {
    const double lead[] = {523.25, 659.26, 783.99};
    for (int i = 0; i < 3; ++i) {
        add(c, Tone{.at = 0.12 * i,
                    .dur = 0.14,
                    .f0 = lead[i],
                    .amp = 0.8,
                    .attack = 0.008,
                    .decay = 0.15,
                    .release = 0.03,
                    .partials = kBrass});
    }
    add(c, Tone{.at = 0.36,
                .dur = 1.64,
                .f0 = 1046.5,
                .amp = 0.9,
                .attack = 0.02,
                .decay = 0.9,
                .release = 0.3,
                .partials = kBrass,
                .vibratoHz = 5,
                .vibratoDepth = 0.005});
    for (double f : {523.25, 659.26, 783.99}) {
        add(c, Tone{.at = 0.36,
                    .dur = 1.64,
                    .f0 = f,
                    .amp = 0.3,
                    .attack = 0.05,
                    .decay = 0.8,
                    .release = 0.3,
                    .partials = kSoft});
    }
    const double sparkles[][2] = {{0.55, 2093.0},  {0.72, 2637.02}, {0.9, 3135.96},
                                  {1.08, 2637.02}, {1.25, 3135.96}, {1.42, 4186.01}};
    for (const auto& s : sparkles) {
        add(c, Tone{.at = s[0],
                    .dur = 0.3,
                    .f0 = s[1],
                    .amp = 0.12,
                    .attack = 0.002,
                    .decay = 0.07,
                    .partials = {{{1, 1}}}});
    }
}

// A quick swish with a bright rising blip: the cell flips away.
void bacelvandak(Clip& c) {
    add(c, Noise{.dur = 0.2,
                 .amp = 0.9,
                 .attack = 0.03,
                 .decay = 0.07,
                 .lo0 = 600,
                 .hi0 = 1800,
                 .lo1 = 2500,
                 .hi1 = 7000});
    add(c, Tone{.at = 0.02,
                .dur = 0.23,
                .f0 = 480,
                .f1 = 1400,
                .glide = 0.05,
                .amp = 0.8,
                .attack = 0.006,
                .decay = 0.06,
                .release = 0.03,
                .partials = kSoft});
}

// Two dull low knocks: nothing left to open.
void noCountOkno(Clip& c) {
    for (double at : {0.0, 0.13}) {
        add(c, Tone{.at = at,
                    .dur = 0.16,
                    .f0 = 175,
                    .f1 = 150,
                    .glide = 0.1,
                    .attack = 0.003,
                    .decay = 0.045,
                    .release = 0.03,
                    .partials = {{{1, 1}, {2, 0.35}, {3, 0.15}}}});
    }
}

// The video's ten-fold prize: a quick bright call of repeated notes a key
// above the victory's, up to a ringing high chord with a glitter run on top.
void tenfold(Clip& c) {
    const double call[] = {880.0, 880.0, 1108.73, 1318.51};
    const double at[] = {0.0, 0.09, 0.18, 0.27};
    for (int i = 0; i < 4; ++i) {
        add(c, Tone{.at = at[i],
                    .dur = 0.1,
                    .f0 = call[i],
                    .amp = 0.8,
                    .attack = 0.004,
                    .decay = 0.09,
                    .release = 0.02,
                    .partials = kBrass});
    }
    for (double f : {1760.0, 2217.46, 2637.02}) {
        add(c, Tone{.at = 0.38,
                    .dur = 0.92,
                    .f0 = f,
                    .amp = f == 1760.0 ? 0.8 : 0.35,
                    .attack = 0.006,
                    .decay = 0.35,
                    .release = 0.2,
                    .partials = kBell});
    }
    for (int i = 0; i < 6; ++i) {
        add(c, Tone{.at = 0.45 + 0.06 * i,
                    .dur = 0.2,
                    .f0 = 3520.0 * std::pow(2.0, i / 12.0 * 2),
                    .amp = 0.1,
                    .attack = 0.002,
                    .decay = 0.05,
                    .partials = {{{1, 1}}}});
    }
}

// A letter lands: a soft bell pluck on a rising pentatonic scale in the key of
// the success chord, one step a slot, so the word fills upward.
void land(Clip& c, int step) {
    constexpr double kScale[] = {0, 2, 4, 7, 9};  // semitones within an octave
    const double semitones = 12.0 * (step / 5) + kScale[step % 5];
    add(c, Tone{.dur = 0.16,
                .f0 = 392.0 * std::pow(2.0, semitones / 12),
                .amp = 0.9,
                .attack = 0.002,
                .decay = 0.045,
                .release = 0.03,
                .partials = kBell});
}

// Short fades at both ends so no clip starts or stops with a click, then the
// common peak level.
std::vector<float> finish(Clip& c) {
    const int n = static_cast<int>(c.s.size());
    const int in = std::min(n / 2, c.at(0.002)), out = std::min(n / 2, c.at(0.012));
    for (int i = 0; i < in; ++i) c.s[i] *= static_cast<double>(i) / in;
    for (int i = 0; i < out; ++i) {
        c.s[n - 1 - i] *= 0.5 - 0.5 * std::cos(kTwoPi / 2 * i / out);
    }
    double peak = 0;
    for (double v : c.s) peak = std::max(peak, std::abs(v));
    std::vector<float> out_(c.s.size());
    if (peak <= 0) return out_;
    std::transform(c.s.begin(), c.s.end(), out_.begin(),
                   [peak](double v) { return static_cast<float>(v / peak); });
    // Every clip as loud as the others over its own length, none above the peak.
    const double level = loudness(out_, c.rate, static_cast<double>(n) / c.rate);
    const float gain =
        static_cast<float>(std::min(kPeak, std::pow(10.0, (kLoudness - level) / 20.0)));
    for (float& v : out_) v *= gain;
    return out_;
}

}  // namespace

double loudness(const std::vector<float>& samples, int sampleRate, double window) {
    if (samples.empty() || sampleRate <= 0) return -200;
    struct Biquad {
        double b0, b1, b2, a1, a2;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        double operator()(double x) {
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1, x1 = x, y2 = y1, y1 = y;
            return y;
        }
    };
    // The two filters' analogue designs, taken to this rate.
    const double fs = sampleRate, pi = kTwoPi / 2;
    double k = std::tan(pi * 1681.974450955533 / fs), q = 0.7071752369554196;
    const double vh = std::pow(10, 3.999843853973347 / 20), vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1 + k / q + k * k;
    Biquad shelf{(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0,
                 (vh - vb * k / q + k * k) / a0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    k = std::tan(pi * 38.13547087602444 / fs), q = 0.5003270373238773;
    a0 = 1 + k / q + k * k;
    Biquad highPass{1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    std::vector<double> power(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double v = highPass(shelf(samples[i]));
        power[i] = v * v;
    }
    const std::size_t n = std::max<std::size_t>(1, static_cast<std::size_t>(window * fs));
    double sum = 0, loudest = 0;
    for (std::size_t i = 0; i < power.size(); ++i) {
        sum += power[i];
        if (i >= n) sum -= power[i - n];
        loudest = std::max(loudest, sum);
    }
    return loudest > 0 ? -0.691 + 10 * std::log10(loudest / static_cast<double>(n)) : -200;
}

std::vector<float> synthesize(std::string_view clipName, int sampleRate) {
    static constexpr std::pair<std::string_view, void (*)(Clip&)> kMakers[] = {
        {"Click", click},
        {"Coin", coin},
        {"Write", write},
        {"DelLetter", delLetter},
        {"Wrong", wrong},
        {"Right", right},
        {"Victory", victory},
        {"Bacelvandak", bacelvandak},
        {"NoCountOkno", noCountOkno},
        {"Tenfold", tenfold},
    };
    const platform::Clip shape = clipNamed(clipName);
    if (!shape || sampleRate <= 0) return {};
    auto blank = [&] {
        return Clip{
            std::vector<double>(std::lround(static_cast<double>(shape.length) * sampleRate)),
            sampleRate};
    };
    if (clipName.starts_with("Land")) {
        Clip c = blank();
        land(c, std::stoi(std::string(clipName.substr(4))) - 1);
        return finish(c);
    }
    for (const auto& [name, make] : kMakers) {
        if (name != clipName) continue;
        Clip c = blank();
        make(c);
        return finish(c);
    }
    return {};
}

}  // namespace surati
