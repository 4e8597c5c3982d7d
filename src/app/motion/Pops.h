#pragma once

#include <vector>

#include "app/motion/Stage.h"

namespace surati::motion {

// A look that swells, fades or settles an object for a moment: the deal of a
// new board, an opened cell, a panel coming in, a puff of a tile taken away.
// Under reduced motion only its fade is drawn.
class Pops {
  public:
    enum class Shape {
        Appear,  // grows from 0.7 past its size and back, fading in over the first half
        Fade,    // fades in
        Pulse,   // swells by kPulse and back
        Grow,    // grows by kGrow
        Puff,    // grows by kPuff as it fades out
        Settle,  // overshoots sideways by kOvershoot from where it came in, and back
    };
    static constexpr double kPop = 0.25;  // the usual length of a pop
    static constexpr float kAppearFrom = 0.7f;
    static constexpr float kPulse = 0.22f;
    static constexpr float kGrow = 0.18f;
    static constexpr float kPuff = 0.4f;
    static constexpr float kOvershoot = 28.f;

    // `owned`: one of motion's own objects, gone when done. `direction`: the
    // side a settling panel came in from, -1 or 1.
    void pop(Stage& stage, platform::Node node, Shape shape, double length, bool owned = false,
             float direction = 0.f) {
        popAt(stage, node, shape, stage.now(), length, owned, direction);
    }
    void popAt(Stage& stage, platform::Node node, Shape shape, double start, double length,
               bool owned = false, float direction = 0.f);
    void play(Stage& stage);
    bool moving() const { return !pops_.empty(); }

  private:
    struct Pop {
        platform::Node node;
        Shape shape;
        double start = 0;
        double length = 0;
        bool owned = false;
        float direction = 0.f;
    };
    std::vector<Pop> pops_;
};

}  // namespace surati::motion
