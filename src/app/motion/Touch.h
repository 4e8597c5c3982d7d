#pragma once

#include <string>
#include <string_view>

#include "app/motion/Pieces.h"
#include "app/motion/Stage.h"

namespace surati::motion {

// What is held under the finger is drawn pressed, a little smaller and
// darker; while the level is solved the hint and add-diamonds buttons are
// drawn as doing nothing.
class Press {
  public:
    static constexpr float kPressScale = 0.94f;
    static constexpr float kPressShade = 0.82f;
    static constexpr float kDeadAlpha = 0.45f;

    void begin(Stage& stage);
    void watch(Stage& stage);
    void play(Stage& stage, bool solvedUnseen);

  private:
    platform::Node pressed_;
    platform::Node adviceButton_;
    platform::Node addButton_;
};

// The first level shows how to play until the first touch: a pointer waits
// on a cover cell, moves to the tile of the first letter, back to the cell
// and to the tile again, and rests there, while a caption under the picture
// says what it shows (open a cell to peek, tap the letters). Under reduced
// motion the pointer fades from one place to the other.
class Pointer {
  public:
    static constexpr double kPointerStep = 1.2;  // from one move to the next
    static constexpr double kPointerMove = 0.4;  // from one place to the other
    static constexpr int kPointerMoves = 3;
    static constexpr double kPointerShow = kPointerMoves * kPointerStep + kPointerMove;
    static constexpr platform::Vec2 kFingertip{10.f, -64.f};  // from the picture's middle
    // Between the openings count and the hint button, where nothing takes taps.
    static constexpr platform::Vec2 kCaptionAt{-10.f, -258.f};
    static constexpr platform::Vec2 kCaptionSize{440.f, 160.f};
    static constexpr float kCaptionText = 44.f;
    static constexpr std::string_view kOpenCell = "გახსენი უჯრა და\nნახე სურათი.\nდონეზე 5 გახსნაა";
    static constexpr std::string_view kSpell = "შეეხე ასოებს\nდა ააწყვე სიტყვა";

    void watch(Stage& stage);
    void play(Stage& stage, int level, bool advancing);
    bool moving() const { return moving_; }
    // The caption's words, both steps, as a screen reader says them while it shows.
    static std::string spoken();

  private:
    void caption(Stage& stage, bool toTile, double k);

    platform::Node pointer_;
    platform::Node caption_;
    bool done_ = false;
    double start_ = -1;
    bool moving_ = false;  // its show is playing
};

// While the victory screen slides in after the game has gone, the space
// between the two is its colour, not the bars.
class VictoryBridge {
  public:
    static constexpr int kBursts = 6;             // the celebration, then rest
    static constexpr double kBurstEvery = 0.7;    // seconds between bursts
    static constexpr float kBurstWidth = 800.f;   // across the canvas's middle
    static constexpr float kBurstHeight = 600.f;  // above its centre, at most

    void begin(Stage& stage);
    void play(Stage& stage, Pieces& pieces);
    bool moving() const { return sliding_ || (bursts_ > 0 && bursts_ < kBursts); }

  private:
    bool sliding_ = false;
    bool held_ = false;  // the two screens are drawn side by side
    int bursts_ = 0;
    double nextBurst_ = 0;
};

}  // namespace surati::motion
