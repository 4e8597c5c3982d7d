#include "cover/Vandakner.h"

#include <algorithm>
#include <string>

#include "game/GameController.h"

namespace surati {

void Vandakner::start() {
    gc = engine().scene().findComponent<GameController>();
    platform::Prefs& prefs = engine().prefs();

    // Runs after the hub's level set-up, which has just shown every cell closed.
    const int cells = gc->gridCells();
    for (int i = 0; i < cells; ++i) {
        const std::string key = keys::kletka(i);
        if (!prefs.has(key)) continue;
        Node cell = gc->Vandak2[static_cast<std::size_t>(i)];
        // The stored value is the alpha the cell is given back (always 0).
        float alpha = std::clamp(static_cast<float>(prefs.getInt(key)), 0.f, 1.f);
        engine().tweens().fadeImage(cell, alpha, 0.f);
        cell.setHitEnabled(false);
    }
    // The menu is in front at start: no cell takes taps until the game opens.
    CoverLock(*gc);

    gc->clickVandak = prefs.has(keys::ClickVandak) ? prefs.getInt(keys::ClickVandak) : 5;
}

void Vandakner::VandakClickProverka() {
    if (!gc) return;
    platform::Prefs& prefs = engine().prefs();
    // Shown and stored every frame, so a change made anywhere lands within a frame.
    gc->VandakBaceluqanakyText.setText(std::to_string(gc->clickVandak));
    prefs.setInt(keys::ClickVandak, gc->clickVandak);

    platform::Input& input = engine().input();
    if (!input.released) return;
    // Once the word is found the picture is uncovered: a cell opened now, in
    // the advance, would be stored as open in the next level (the menu's cover
    // refresh can make cells tappable again while the answer is on screen).
    if (gc->win) return;
    Node h = engine().scene().hitTest(input.releasePosition);
    if (!h) return;
    const std::string name = h.name();

    if (gc->clickVandak <= 0) {
        if (coverCellIndex(name) >= 0) {
            GameController::TriggerIn(CountVandak);
            gc->PlayEffect(gc->NoCountOkno);
        }
        return;
    }
    if (name.find("Kletka") == std::string::npos) return;

    gc->clickVandak -= 1;
    engine().tweens().fadeImage(h, 0.f, 0.8f);
    h.setHitEnabled(false);
    gc->PlayEffect(gc->Bacelvandak);
    // Only a real cell name becomes a key; any other "Kletka..." object is not stored.
    if (const int cell = coverCellIndex(name); cell >= 0) {
        prefs.setInt(name, 0);
        gc->events.add(GameEvent::Kind::CellOpened, cell);
    }
    // The spent opening is stored with the cell, not a frame later: a game
    // stopped right after the tap must not get the opening back.
    prefs.setInt(keys::ClickVandak, gc->clickVandak);
}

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
