#pragma once

#include "platform/Math.h"

// The game's colours, in one place so every screen looks of a piece.
namespace surati::theme {

using platform::Color;

inline constexpr Color kText = Color::bytes(255, 255, 255);
inline constexpr Color kGold = Color::bytes(255, 214, 92);
// The price just paid: white on a red pill.
inline constexpr Color kCost = Color::bytes(255, 255, 255);
inline constexpr Color kCostPlate = Color::bytes(196, 40, 52);
inline constexpr Color kMenuBg = Color::bytes(44, 62, 130);
inline constexpr Color kGameBg = Color::bytes(36, 52, 110);
inline constexpr Color kVictoryBg = Color::bytes(60, 40, 120);
inline constexpr Color kBar = Color::bytes(24, 34, 80);
// The notice over the game (front::Notice, and the page's notices): this
// plate at kNoticeAlpha, with kText on it.
inline constexpr Color kNotice = Color::bytes(20, 24, 40);
inline constexpr float kNoticeAlpha = 0.94f;
// Plates dark enough for white labels at 4.5:1; gold is too light for
// white, so it takes dark brown labels.
inline constexpr Color kButton = Color::bytes(44, 88, 176);
inline constexpr Color kButtonDark = Color::bytes(40, 58, 120);
inline constexpr Color kButtonGold = Color::bytes(240, 170, 40);
inline constexpr Color kButtonGreen = Color::bytes(30, 130, 60);
inline constexpr Color kButtonText = Color::bytes(255, 255, 255);
inline constexpr Color kButtonGoldText = Color::bytes(84, 46, 0);
inline constexpr Color kDiamond = Color::bytes(90, 220, 255);
inline constexpr Color kFrame = Color::bytes(250, 232, 190);
inline constexpr Color kPicture = Color::bytes(236, 230, 214);  // shown while a picture is missing
inline constexpr Color kTrophy = Color::bytes(96, 70, 170);
// Dark slots: the game writes their letters white, red or gold.
inline constexpr Color kSlot = Color::bytes(22, 32, 78);
inline constexpr Color kSlotText = Color::bytes(255, 255, 255);
inline constexpr Color kTile = Color::bytes(255, 246, 225);
inline constexpr Color kTileText = Color::bytes(40, 48, 90);
inline constexpr Color kSuccess = Color::bytes(30, 130, 60);
inline constexpr Color kBanner = Color::bytes(28, 40, 92);
inline constexpr Color kPanel = Color::bytes(52, 74, 150);
inline constexpr Color kBackdrop = Color::bytes(0, 0, 0, 170);

// Labels take the colour that reads on their plate.
inline constexpr Color labelOn(Color plate) {
    return plate == kButtonGold ? kButtonGoldText : kButtonText;
}

// The card every front end shows while a simulated advert covers the screen:
// opaque, as a video is, so the paused game behind it is not seen.
inline constexpr Color kAdCard = Color::bytes(12, 12, 16);

// Cover cells alternate between two blues, like a tiled cloth.
inline constexpr Color coverCell(int i) {
    int row = i / 6, col = i % 6;  // the pattern only needs to differ between neighbours
    return (row + col) % 2 == 0 ? Color::bytes(92, 132, 230) : Color::bytes(80, 118, 214);
}

}  // namespace surati::theme
