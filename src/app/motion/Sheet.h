#pragma once

#include "app/motion/Stage.h"

namespace surati::motion {

// Under reduced motion the success sheet does not travel: while the game
// slides it in or out, it is drawn where it rests, as opaque as it is far
// along, so it is drawn whole only once it is near where its buttons take
// taps.
class Sheet {
  public:
    void begin(Stage& stage);
    void play(Stage& stage);

  private:
    platform::Node sheet_;
    bool held_ = false;  // drawn away from where it is
};

}  // namespace surati::motion
