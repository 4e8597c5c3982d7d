#pragma once

#include "app/motion/Pieces.h"
#include "app/motion/Stage.h"

namespace surati::motion {

// The diamond balance counts to its new value, swelling as it counts; won
// diamonds fly in first. The hint menu shows the balance as the bar draws it.
class Count {
  public:
    static constexpr double kCount = 0.6;  // the balance to its new value
    static constexpr float kSwell = 0.18f;

    void begin(Stage& stage);
    // `board`: where the solved board is drawn now, which won diamonds leave from.
    void watch(Stage& stage, Pieces& pieces, platform::Node board);
    void play(Stage& stage);
    bool moving() const { return countStart_ >= 0; }

  private:
    platform::Node counterIcon_;
    platform::Node balance_;
    int shownScore_ = 0;
    int targetScore_ = 0;
    int countFrom_ = 0;
    double countStart_ = -1;
};

}  // namespace surati::motion
