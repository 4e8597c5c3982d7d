#pragma once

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
// and to the tile again, and rests there.
class Pointer {
  public:
    static constexpr double kPointerStep = 1.2;  // from one move to the next
    static constexpr double kPointerMove = 0.4;  // from one place to the other
    static constexpr int kPointerMoves = 3;
    static constexpr double kPointerShow = kPointerMoves * kPointerStep + kPointerMove;
    static constexpr platform::Vec2 kFingertip{10.f, -64.f};  // from the picture's middle

    void watch(Stage& stage);
    void play(Stage& stage, int level, bool advancing);
    bool moving() const { return moving_; }

  private:
    platform::Node pointer_;
    bool done_ = false;
    double start_ = -1;
    bool moving_ = false;  // its show is playing
};

// While the victory screen slides in after the game has gone, the space
// between the two is its colour, not the bars.
class VictoryBridge {
  public:
    void begin(Stage& stage);
    void play(Stage& stage);
    bool moving() const { return bridge_.shown(); }

  private:
    platform::Node bridge_;
};

}  // namespace surati::motion
