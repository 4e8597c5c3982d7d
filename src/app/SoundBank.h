#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/Audio.h"

namespace surati {

// The game's nine clips, then motion's own, and their lengths in seconds. The
// sounds themselves are synthesised to exactly these lengths
// (app/Synth.h), for the window's sound module and for the page; the
// headless program needs only the lengths (the advance waits for Coin's).
struct ClipSpec {
    std::string_view name;
    float length;
};

inline constexpr std::array<ClipSpec, 19> kClips = {{
    {"Click", 0.08f},
    {"Coin", 0.6f},
    {"Write", 0.1f},
    {"DelLetter", 0.12f},
    {"Wrong", 0.45f},
    {"Right", 0.9f},
    {"Victory", 2.0f},
    {"Bacelvandak", 0.25f},
    {"NoCountOkno", 0.3f},
    // Motion's: heard over what is drawn, never among the game's sounds.
    {"Tenfold", 1.3f},
    // A letter landing in slot N of the word: each a step higher than the last.
    {"Land1", 0.16f},
    {"Land2", 0.16f},
    {"Land3", 0.16f},
    {"Land4", 0.16f},
    {"Land5", 0.16f},
    {"Land6", 0.16f},
    {"Land7", 0.16f},
    {"Land8", 0.16f},
    {"Land9", 0.16f},
}};

// The landing clip of the letter in slot `slot` (from 0); a longer word's
// last letters stay on the top note, which is below the other clips' own.
inline constexpr std::size_t kLandNotes = 9;
inline std::string landClip(std::size_t slot) {
    const std::size_t n = slot < kLandNotes ? slot + 1 : kLandNotes;
    return "Land" + std::to_string(n);
}

inline platform::Clip clipNamed(std::string_view name) {
    for (const ClipSpec& c : kClips) {
        if (c.name == name) return platform::Clip{std::string(c.name), c.length};
    }
    return {};
}

}  // namespace surati
