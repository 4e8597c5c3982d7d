#pragma once

#include <cstdint>

namespace platform {

// The one random generator the whole game shares. Seeded from the system
// unless seedRandom() is called (the command line's --seed).
void seedRandom(std::uint64_t seed);
// A uniform integer in [0, n); n must be positive.
int randomInt(int n);

}  // namespace platform
