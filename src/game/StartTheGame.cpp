/*
 * Each start() instantiates the Game prefab under the scene's root.
 */
#include "game/StartTheGame.h"

#include "platform/Engine.h"

namespace surati {

void StartTheGame::start() {
    engine().scene().instantiate(Game, engine().scene().root());
}

}  // namespace surati
