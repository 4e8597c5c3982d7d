#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/SoundBank.h"
#include "app/Synth.h"

namespace surati {
namespace {

constexpr int kRate = 22050;  // low enough to keep the spectra cheap, high enough for every note

// Energy at one frequency (Goertzel).
double power(const std::vector<float>& s, std::size_t from, std::size_t to, double hz) {
    const double w = 2 * 3.141592653589793 * hz / kRate, k = 2 * std::cos(w);
    double a = 0, b = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double c = s[i] + k * a - b;
        b = a;
        a = c;
    }
    return a * a + b * b - k * a * b;
}

// Quarter-semitone steps from 55 Hz to 8 kHz.
std::vector<double> grid() {
    std::vector<double> f;
    for (double hz = 55; hz < 8000; hz *= std::pow(2.0, 1.0 / 48)) f.push_back(hz);
    return f;
}

std::vector<double> spectrum(const std::vector<float>& s, std::size_t from, std::size_t to) {
    std::vector<double> p;
    for (double hz : grid()) p.push_back(power(s, from, to, hz));
    return p;
}

double dominant(const std::vector<float>& s, std::size_t from, std::size_t to) {
    const std::vector<double> p = spectrum(s, from, to);
    return grid()[std::max_element(p.begin(), p.end()) - p.begin()];
}

double dominant(const std::string& name) {
    const std::vector<float> s = synthesize(name, kRate);
    return dominant(s, 0, s.size());
}

TEST(SynthTest, EveryClipHasItsLengthALevelPeakAndQuietEnds) {
    for (const ClipSpec& clip : kClips) {
        SCOPED_TRACE(std::string(clip.name));
        for (int rate : {22050, 44100, 48000}) {
            const std::vector<float> s = synthesize(clip.name, rate);
            ASSERT_EQ(s.size(), std::lround(static_cast<double>(clip.length) * rate)) << rate;
            float peak = 0;
            for (float v : s) {
                ASSERT_FALSE(std::isnan(v));
                peak = std::max(peak, std::abs(v));
            }
            EXPECT_GE(peak, 0.2f);
            EXPECT_LE(peak, 0.6f);
            // No jump at either end: within the first and the last millisecond the
            // level stays under a ramp from silence.
            const std::size_t ms = rate / 1000;
            for (std::size_t i = 0; i < ms; ++i) {
                const float ramp = peak * static_cast<float>(i) / ms;
                EXPECT_LE(std::abs(s[i]), ramp) << "start, sample " << i;
                EXPECT_LE(std::abs(s[s.size() - 1 - i]), ramp) << "end, sample " << i;
            }
        }
        EXPECT_EQ(synthesize(clip.name, kRate), synthesize(clip.name, kRate)) << "repeatable";
    }
    EXPECT_TRUE(synthesize("Bell", kRate).empty());
    EXPECT_TRUE(synthesize("", kRate).empty());
    EXPECT_TRUE(synthesize("click", kRate).empty()) << "names are exact";
}

// The meter reads a full-scale 1 kHz sine at -3 dB, as the broadcast
// standard does, and hears little of a deep rumble.
TEST(SynthTest, TheLoudnessMeterWeighsAsTheEarDoes) {
    constexpr int rate = 48000;
    auto sine = [](double hz, double amp) {
        std::vector<float> s(rate);
        for (int i = 0; i < rate; ++i)
            s[i] = static_cast<float>(amp * std::sin(2 * 3.141592653589793 * hz * i / rate));
        return s;
    };
    EXPECT_NEAR(loudness(sine(997, 1.0), rate), -3.0, 0.1);
    EXPECT_NEAR(loudness(sine(997, 0.5), rate), -3.0 - 6.02, 0.1);
    EXPECT_LT(loudness(sine(20, 1.0), rate), -10.0);
    // A short burst over a long window counts with the silence after it.
    std::vector<float> burst = sine(997, 1.0);
    burst.resize(rate / 10);
    EXPECT_NEAR(loudness(burst, rate, 0.4), -3.0 - 6.02, 0.2);
    EXPECT_LT(loudness(std::vector<float>(rate, 0.f), rate), -100.0);
}

// Every clip is as loud as the others over its own length: the wrong-answer
// buzz no longer drowns the success chord.
TEST(SynthTest, TheClipsAreEquallyLoud) {
    constexpr int rate = 48000;
    double quietest = 0, loudest = -200;
    for (const ClipSpec& clip : kClips) {
        const std::vector<float> s = synthesize(clip.name, rate);
        const double level = loudness(s, rate, static_cast<double>(s.size()) / rate);
        quietest = std::min(quietest, level);
        loudest = std::max(loudest, level);
        EXPECT_GT(level, -22.0) << clip.name << " is too quiet";
    }
    EXPECT_LT(loudest - quietest, 0.5);
    auto rms = [](const std::vector<float>& s) {
        double sum = 0;
        for (float v : s) sum += static_cast<double>(v) * v;
        return 10 * std::log10(sum / static_cast<double>(s.size()));
    };
    EXPECT_LT(std::abs(rms(synthesize("Wrong", rate)) - rms(synthesize("Right", rate))), 2.0)
        << "plain power, too";
}

// No two clips share their sound: their spectra, on a quarter-semitone grid,
// point different ways.
TEST(SynthTest, NoTwoClipsSoundAlike) {
    std::vector<std::vector<double>> spectra;
    for (const ClipSpec& clip : kClips) {
        const std::vector<float> s = synthesize(clip.name, kRate);
        spectra.push_back(spectrum(s, 0, s.size()));
    }
    for (std::size_t i = 0; i < spectra.size(); ++i) {
        for (std::size_t j = i + 1; j < spectra.size(); ++j) {
            double dot = 0, a = 0, b = 0;
            for (std::size_t k = 0; k < spectra[i].size(); ++k) {
                dot += spectra[i][k] * spectra[j][k];
                a += spectra[i][k] * spectra[i][k];
                b += spectra[j][k] * spectra[j][k];
            }
            EXPECT_LT(dot / std::sqrt(a * b), 0.9) << kClips[i].name << " and " << kClips[j].name;
        }
    }
}

// Bad news sounds low and good news high; a placed letter rises, a letter
// taken back falls.
TEST(SynthTest, EachClipFitsItsEvent) {
    for (const char* bad : {"Wrong", "NoCountOkno"}) {
        EXPECT_LT(dominant(bad), 400) << bad;
        for (const char* good : {"Coin", "Right", "Victory", "Tenfold"}) {
            EXPECT_GT(dominant(good), 2 * dominant(bad)) << good << " over " << bad;
        }
    }
    auto direction = [](const std::string& name) {
        const std::vector<float> s = synthesize(name, kRate);
        const std::size_t third = s.size() / 3;
        return dominant(s, 2 * third, s.size()) / dominant(s, 0, third);
    };
    EXPECT_GT(direction("Write"), 1.2);
    EXPECT_LT(direction("DelLetter"), 1 / 1.2);
}

// As a word fills, each letter lands a step higher than the one before; a
// word longer than the scale stays on its top note.
TEST(SynthTest, LettersLandOnARisingScale) {
    double last = 0;
    for (std::size_t slot = 0; slot < kLandNotes; ++slot) {
        SCOPED_TRACE(landClip(slot));
        const double f = dominant(landClip(slot));
        EXPECT_GT(f, last * std::pow(2.0, 1.5 / 12)) << "at least a tone above the last";
        EXPECT_LT(f, 2100);
        last = f;
    }
    EXPECT_EQ(landClip(0), "Land1");
    EXPECT_EQ(landClip(kLandNotes + 4), landClip(kLandNotes - 1));
}

}  // namespace
}  // namespace surati
