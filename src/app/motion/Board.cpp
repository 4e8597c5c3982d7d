/*
 * Turns board and menu changes into short effects, most of them handed to Pops. Openings reads the
 * events of cells opened and openings bought. Panels gets no events: its watch compares where each
 * panel stands with the x kept from the previous call, so a crossing of the centre is seen once.
 * The backdrop's fade-out is drawn here instead, started by watch and carried on by play until its
 * time is up.
 */
#include "app/motion/Board.h"

#include <cmath>

#include "game/GameController.h"

namespace surati::motion {

using platform::Node;

namespace {

constexpr float kInPlace = 0.5f;  // canvas units from the centre: a panel is in place

}  // namespace

void Openings::watch(Stage& stage, const std::vector<GameEvent>& events, Pops& pops) {
    GameController& gc = stage.gc();
    bool bought = false;
    for (const GameEvent& e : events) {
        bought = bought || e.kind == GameEvent::Kind::OpeningBought;
        // The sign is tested before the cast, since a negative value would turn into a huge index.
        if (e.kind != GameEvent::Kind::CellOpened || e.value < 0 ||
            static_cast<std::size_t>(e.value) >= gc.Vandak2.size())
            continue;
        const Node& cell = gc.Vandak2[static_cast<std::size_t>(e.value)];
        if (!gc.win && !stage.reduced() && cell.visible())
            pops.pop(stage, cell, Pops::Shape::Grow, kGrow);
    }
    // Several openings bought in one batch still give a single pulse.
    if (bought && !gc.win) {
        Node count = gc.VandakBaceluqanakyText.parent();
        pops.pop(stage, count, Pops::Shape::Pulse, kPulse);
    }
}

void Panels::watch(Stage& stage, Pops& pops) {
    Node panels = stage.gc().Opshi.child("Panels");
    std::vector<Node> all = panels.children();
    // A new entry starts at 0, which counts as in place, so a panel already at the centre on the
    // first look does not pop.
    panelX_.resize(all.size(), 0.f);
    for (std::size_t p = 0; p < all.size(); ++p) {
        Node panel = all[p];
        const float x = panel.worldPosition().x;
        const float was = panelX_[p];
        panelX_[p] = x;
        const bool backdrop = panel.name() == "BackgraundDark";
        // Not when the hint has just solved the word: the success sheet comes
        // up with its buttons, which nothing may dim.
        if (backdrop && std::abs(x) > kInPlace && std::abs(was) <= kInPlace && panel.visible() &&
            !stage.gc().win) {
            backdrop_ = panel;
            backdropGone_ = stage.now();
        }
        // Back before the fade ended: the fade is dropped and its offset cleared, or the backdrop
        // would be drawn away from its place.
        if (backdrop && std::abs(x) <= kInPlace && backdropGone_ >= 0) {
            backdropGone_ = -1;
            panel.setDrawOffset({});
        }
        // Past here the panel has just arrived. One last seen at -40 settles with direction 1; one
        // last seen at 720 is beyond kFar and appears.
        if (std::abs(x) > kInPlace || std::abs(was) <= kInPlace || !panel.visible()) continue;
        if (backdrop)
            pops.pop(stage, panel, Pops::Shape::Fade, kBackdropIn);
        else if (std::abs(was) >= kFar)
            pops.pop(stage, panel, stage.reduced() ? Pops::Shape::Fade : Pops::Shape::Appear,
                     Pops::kPop);
        else if (!stage.reduced())
            pops.pop(stage, panel, Pops::Shape::Settle, kSettle, false, was < 0.f ? 1.f : -1.f);
    }
}

void Panels::play(Stage& stage) {
    if (backdropGone_ < 0) return;
    const double k = (stage.now() - backdropGone_) / kBackdropOut;
    if (k >= 1 || !backdrop_.visible()) {
        backdropGone_ = -1;
        backdrop_.setDrawOffset({});
        return;
    }
    stage.touch(backdrop_);
    // The offset cancels the panel's own x: parked at 1500, it is shifted by -1500, back to the
    // centre.
    backdrop_.setDrawOffset({-backdrop_.worldPosition().x, 0.f});
    backdrop_.setDrawAlpha(backdrop_.drawAlpha() * static_cast<float>(1 - k));
}

}  // namespace surati::motion
