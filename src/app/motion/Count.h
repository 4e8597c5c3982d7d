#pragma once

#include "app/motion/Pieces.h"
#include "app/motion/Stage.h"
#include "game/Events.h"

namespace surati::motion {

// The diamond balance counts to its new value, swelling as it counts; won
// diamonds fly in first. The hint menu shows the balance as the bar draws it.
// The last level's prize is counted at the press: the game shows it only as
// the game screen leaves for the victory.
class Count {
  public:
    static constexpr double kCount = 0.6;  // the balance to its new value
    static constexpr float kSwell = 0.18f;

    void begin(Stage& stage);
    // `board`: where the solved board is drawn now, which won diamonds leave from.
    void watch(Stage& stage, const std::vector<GameEvent>& events, Pieces& pieces,
               platform::Node board);
    void play(Stage& stage);
    bool moving() const { return countStart_ >= 0; }

  private:
    void countTo(Stage& stage, Pieces& pieces, platform::Node board, int value);

    platform::Node counterIcon_;
    platform::Node balance_;
    int shownScore_ = 0;
    int targetScore_ = 0;
    int gameScore_ = 0;  // the balance the game's text says
    int countFrom_ = 0;
    double countStart_ = -1;
};

}  // namespace surati::motion
