#include "platform/Random.h"

#include <cassert>
#include <random>

namespace platform {

namespace {
std::mt19937_64& generator() {
    static std::mt19937_64 g{std::random_device{}()};
    return g;
}

struct Product {
    std::uint64_t high;
    std::uint64_t low;
};

// The full 128-bit product, in halves, for toolchains without a 128-bit type.
Product multiply(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t aLo = a & 0xffffffffu, aHi = a >> 32, bLo = b & 0xffffffffu, bHi = b >> 32;
    const std::uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
    const std::uint64_t mid = (ll >> 32) + (lh & 0xffffffffu) + (hl & 0xffffffffu);
    return {hh + (lh >> 32) + (hl >> 32) + (mid >> 32), (mid << 32) | (ll & 0xffffffffu)};
}

}  // namespace

void seedRandom(std::uint64_t seed) {
    generator().seed(seed);
}

int randomInt(int n) {
    assert(n > 0);
    // Not uniform_int_distribution: its mapping differs between standard
    // libraries, and a seed must give the same game in the browser build.
    // This is the mapping the desktop's library uses (a 64 x 64-bit product,
    // its high half; rejecting the low halves that would bias it), so a seed
    // keeps the game it always gave.
    const std::uint64_t range = static_cast<std::uint64_t>(n);
    Product p = multiply(generator()(), range);
    if (p.low < range) {
        const std::uint64_t threshold = (0 - range) % range;
        while (p.low < threshold) p = multiply(generator()(), range);
    }
    return static_cast<int>(p.high);
}

}  // namespace platform
