#pragma once

// What a level is called, what it shows and how its cover is cut, by its
// stored index (0 for the first level).
#include <string>
#include <string_view>

namespace surati {

// Level i shows the picture kLevelPictures followed by i. The pictures' build
// (tools/make-pictures) and the page's (tools/make-web) spell it too:
// LevelsTest holds them to it.
inline constexpr std::string_view kLevelPictures = "Sprites/Teams/";

// The cover grid is 5 x 5 cells while the stored level index is 29 or less,
// 6 x 6 from 30 on: its side for a level index.
constexpr int gridSide(int level) {
    return level <= 29 ? 5 : 6;
}

// The label the player reads: "Lv. 1" for index 0.
inline std::string levelLabel(int level) {
    return "Lv. " + std::to_string(level + 1);
}

// The picture resource: "Sprites/Teams/0" for index 0, no leading zeros.
inline std::string levelPicture(int level) {
    return std::string(kLevelPictures) + std::to_string(level);
}

}  // namespace surati
