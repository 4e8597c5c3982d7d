#pragma once

#include "platform/Scene.h"

namespace surati {

// The entry point: at scene start it creates the one copy of the game.
class StartTheGame : public platform::Component {
  public:
    platform::Prefab Game;
    void start() override;
};

}  // namespace surati
