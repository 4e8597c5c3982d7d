#include "cover/Vandakner.h"

#include "game/GameController.h"

namespace surati {

void Vandakner::start() {
    gc = engine().scene().findComponent<GameController>();
}

void Vandakner::VandakClickProverka() {}

void CoverLock(GameController& gc) {
    for (Node& cell : gc.Vandak2) cell.setHitEnabled(false);
}

void CoverRefresh(GameController& gc) {
    for (int i = 0; i < static_cast<int>(gc.Vandak2.size()); ++i)
        gc.Vandak2[static_cast<std::size_t>(i)].setHitEnabled(!gc.prefs().has(keys::kletka(i)));
}

void VandakSize::start() {
    Node self = node();
    if (platform::GridElement* g = self.grid(); g && col > 0 && row > 0) {
        g->cellW = self.size().x / static_cast<float>(col);
        g->cellH = self.size().y / static_cast<float>(row);
    }
}

}  // namespace surati
