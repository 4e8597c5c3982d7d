#pragma once

#include <string_view>
#include <vector>

namespace surati {

// The game's nine clips, made in code so the game ships no audio files.
// Returns mono samples in [-1, 1], exactly the clip's length (SoundBank.h)
// times sampleRate, rounded; an unknown name gives nothing. The same name
// and rate always give the same samples.
std::vector<float> synthesize(std::string_view clipName, int sampleRate);

}  // namespace surati
