#pragma once

#include "platform/Scene.h"

namespace surati {

class GameController;

// Taps on cover cells, the openings count on screen and in the store, and the
// restore of opened cells at start.
class Vandakner : public platform::Component {
  public:
    platform::Ref<GameController> gc;
    platform::Node CountVandak;  // the openings indicator (animator)

    void start() override;
    void update() override { VandakClickProverka(); }
    void VandakClickProverka();
};

// The two passes over the cover cells' hit areas.
void CoverLock(GameController& gc);
void CoverRefresh(GameController& gc);

// Sizes the cells of the grid layout on its own object to col x row.
class VandakSize : public platform::Component {
  public:
    int col = 1;
    int row = 1;
    void start() override;
};

}  // namespace surati
