#include "platform/Random.h"

#include <cassert>
#include <random>

namespace platform {

namespace {
std::mt19937_64& generator() {
    static std::mt19937_64 g{std::random_device{}()};
    return g;
}
}  // namespace

void seedRandom(std::uint64_t seed) {
    generator().seed(seed);
}

int randomInt(int n) {
    assert(n > 0);
    return std::uniform_int_distribution<int>(0, n - 1)(generator());
}

}  // namespace platform
