#pragma once

// What the game screen (BgGame) draws over what: its children draw in this
// order, the board and its controls at 0, later siblings over earlier ones.
namespace surati::layers {

inline constexpr int kUnderScreens = -1;  // under the game's screens, in their parent
inline constexpr int kUnderBoard = -1;    // the frame that came in, as the board's fades in over it
inline constexpr int kBoard = 0;
inline constexpr int kLeavingBoard = 1;  // the solved board motion carries out, over the new one
inline constexpr int kRightAnswer = 1;   // the right answer's badge, over the board
inline constexpr int kCoinEffects = 2;   // diamonds paid and spent
inline constexpr int kNextLevelCard = 3;
inline constexpr int kMotion = 4;  // motion's own flying things, over everything

}  // namespace surati::layers
