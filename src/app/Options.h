#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "BuildSettings.h"

namespace surati {

// What the command line sets. Apart from Program.h, so the command-line
// parser (slow to compile) is not rebuilt whenever the program changes.
struct Options {
    bool headless = false;
    std::string script;  // "-" for standard input
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::uint64_t> seed;
    bool offline = false;
    bool reducedMotion = false;    // motion shortened to fades, as the system setting asks
    std::filesystem::path assets;  // folder holding "Sprites/..."; found when empty
    // The simulated ad network.
    double adsLatency = settings::kAdsLatency;
    bool firstAdsFill = settings::kFirstAdsFill;
    bool secondAdsFill = settings::kSecondAdsFill;
    bool quitAfterFirstFrame = false;  // for timing the start-up: end once a frame is shown
    bool fromDesktop = false;  // started from the desktop's menu: a reason to end is shown too
};

// Whether an ad service has adverts: as asked, else a player meets them (our
// own simulated cards) while a script gets the build's default, so no advert
// stops it unasked.
inline bool advertsFill(std::optional<bool> asked, bool player, bool buildDefault) {
    return asked ? *asked : player || buildDefault;
}

}  // namespace surati
