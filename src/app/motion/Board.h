#pragma once

#include <vector>

#include "app/motion/Pops.h"
#include "app/motion/Stage.h"
#include "game/Events.h"

namespace surati::motion {

// A cover cell opened grows as it fades; an opening bought pulses the count.
class Openings {
  public:
    static constexpr double kGrow = 0.35;
    static constexpr double kPulse = 0.45;

    void watch(Stage& stage, const std::vector<GameEvent>& events, Pops& pops);
};

// The backdrop fades in, a panel that slides settles past its place and
// back, and one that appears at once grows in. The game takes the backdrop
// away at once as a panel closes; it is drawn on where it was, fading, while
// the panel slides out.
class Panels {
  public:
    static constexpr double kBackdropIn = 0.15;
    static constexpr double kBackdropOut = 0.2;
    static constexpr double kSettle = 0.3;  // a panel's overshoot dies down
    static constexpr float kFar = 500.f;    // a panel this far off came in at once

    void watch(Stage& stage, Pops& pops);
    void play(Stage& stage);
    bool moving() const { return backdropGone_ >= 0; }

  private:
    std::vector<float> panelX_;
    platform::Node backdrop_;
    double backdropGone_ = -1;  // when the game took it away
};

}  // namespace surati::motion
