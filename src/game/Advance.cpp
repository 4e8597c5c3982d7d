// Completion of a level: the advance button, the prize, the next level and the
// victory screen.
#include "game/GameController.h"

namespace surati {

void GameController::NextTeam() {}

void GameController::Saved() {
    prefs().setInt(keys::NumberQ, prefs().getInt(keys::NumberQ) + 1);
}

Sequence GameController::WaitForNextTeam() {
    co_return;
}

void GameController::Win() {}

}  // namespace surati
