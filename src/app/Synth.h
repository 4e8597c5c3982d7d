#pragma once

#include <string_view>
#include <vector>

namespace surati {

// The game's clips and motion's own, made in code so the game ships no audio files.
// Returns mono samples in [-1, 1], exactly the clip's length (SoundBank.h)
// times sampleRate, rounded; an unknown name gives nothing. The same name
// and rate always give the same samples.
std::vector<float> synthesize(std::string_view clipName, int sampleRate);

// How loud a clip sounds, in dB like LUFS: the ear's weighting of the
// loudness standard for broadcast (a high shelf above 1.5 kHz, a high pass
// below 40 Hz), then the mean power of the loudest `window` seconds (a clip
// shorter than that counts with silence after it).
double loudness(const std::vector<float>& samples, int sampleRate, double window = 0.4);

}  // namespace surati
