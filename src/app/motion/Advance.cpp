#include "app/motion/Advance.h"

#include "app/Theme.h"
#include "app/motion/Ease.h"
#include "app/motion/Letters.h"
#include "app/motion/Verdict.h"
#include "game/GameController.h"
#include "game/Layers.h"

namespace surati::motion {

using platform::Node;

void Advance::begin(Stage& stage) {
    GameController& gc = stage.gc();
    // The card stands where the picture is, above the board, on a plate.
    card_ = stage.sprite(stage.bgGame(), "NextLevelCard", "ui/button", theme::kButtonDark,
                         kCardSize, layers::kNextLevelCard);
    card_.setLocalPosition(gc.PicsGameObj.localPosition());
    card_.setDrawAlpha(0.f);
    platform::TextElement t;
    t.maxSize = 130.f;
    t.color = theme::kGold;
    t.bold = true;
    Node cardText = stage.engine().scene().create("Text", card_);
    cardText.setSize({500.f, 180.f});
    cardText.addText(t);
    level_ = gc.storedLevel();
}

void Advance::watch(Stage& stage, const std::vector<GameEvent>& events, Letters& letters,
                    Verdict& verdict, Pops& pops) {
    GameController& gc = stage.gc();
    for (const GameEvent& e : events) {
        if (e.kind != GameEvent::Kind::LevelStored) continue;
        if (e.value == level_ + 1 && gc.win) {
            advanceStart_ = stage.now();
            arriveStart_ = -1;
            const bool more = e.value < static_cast<int>(gc.questions.size());
            nextLabel_ = more ? levelLabel(e.value) : "";
            buildGhost(stage);
            letters.stop();
            verdict.stopGold();
        }
        level_ = e.value;
    }
    if (advanceStart_ < 0 || gc.win) return;
    // The next level is set up: it is dealt in place, column by column, as
    // the solved board leaves over it; nothing that takes taps is drawn away
    // from where it takes them.
    advanceStart_ = -1;
    arriveStart_ = stage.now();
    ghostX_ = ghost_.drawOffset().x;
    deal(stage, pops);
}

void Advance::deal(Stage& stage, Pops& pops) {
    GameController& gc = stage.gc();
    float left = 0.f;
    for (const Node& cell : gc.Vandak2)
        if (cell.visible()) left = std::min(left, cell.worldRect().left);
    auto deal = [&](const Node& n, double after) {
        if (!n.visible()) return;
        const double column = std::max(0.f, n.worldRect().left - left) / kColumn;
        pops.popAt(stage, n, stage.reduced() ? Pops::Shape::Fade : Pops::Shape::Appear,
                   stage.now() + after + column * kDealStagger, Pops::kPop);
    };
    // The cells and tiles take taps from this frame on, so they are whole at
    // once: the cover is closed over the new picture from its first frame.
    deal(gc.Ramka, 0);
    deal(gc.Nkary, 0);
    for (const Node& slot : gc.CurrSymbols) deal(slot, kDealSlots);
}

// The solved board as it was, in motion's own objects: the game clears its
// own board at the press.
void Advance::buildGhost(Stage& stage) {
    GameController& gc = stage.gc();
    if (ghost_) ghost_.destroy();
    ghost_ = stage.engine().scene().create("LeavingBoard", stage.bgGame());
    ghost_.setSize({platform::kCanvasWidth, platform::kCanvasHeight});
    ghost_.setOrder(layers::kLeavingBoard);
    // The cells keep the alpha the solve's fade has them at; the rest were
    // whole until the press, whose fades have just begun.
    auto copy = [&](const Node& from, std::string_view name, bool keepAlpha = false) {
        const platform::ImageElement* i = from.image();
        if (!i || !from.visible()) return Node{};
        Node n = stage.sprite(ghost_, name, i->picture, i->color, from.worldRect().size());
        if (keepAlpha) n.image()->alpha = i->alpha;
        n.setWorldPosition(centre(from));
        return n;
    };
    copy(gc.Ramka, "Ramka");
    copy(gc.Nkary, "Nkary");
    for (const Node& cell : gc.Vandak2)
        if (cell.image() && cell.image()->alpha > 0.f) copy(cell, "Cell", true);
    for (const Node& slot : gc.CurrSymbols) {
        Node plate = copy(slot, "Slot");
        const Node text = slot.child("Text");
        if (!plate || !text.text()) continue;
        Node letter = stage.engine().scene().create("Text", plate);
        letter.setSize(text.worldRect().size());
        platform::TextElement t = *text.text();
        t.maxSize *= text.worldScale();
        t.drawnColor.reset();
        letter.addText(t);
    }
}

void Advance::play(Stage& stage) {
    GameController& gc = stage.gc();
    const bool reduced = stage.reduced();
    platform::TextElement* card = card_.child("Text").text();
    platform::TextElement* label = gc.NumberQ.text();
    if (advanceStart_ >= 0) {
        const double t = stage.now() - advanceStart_;
        for (Node n : {gc.PicsGameObj, gc.AddPustVandak,
                       gc.Klavyaturan.empty() ? Node{} : gc.Klavyaturan[0].parent()}) {
            stage.touch(n);
            n.setDrawAlpha(0.f);
        }
        const double drift = reduced ? 0 : easeInOut(clamp01((t - kBoardHold) / kBoardDrift));
        ghost_.setDrawOffset({-kDriftWidth * static_cast<float>(drift), 0.f});
        const double in = nextLabel_.empty() ? 0 : clamp01((t - kCardDelay) / kCardIn);
        if (card) card->text = nextLabel_;
        card_.setDrawAlpha(static_cast<float>(in));
        card_.setDrawOffset(
            {reduced ? 0.f : static_cast<float>(kCardTravel * (1 - easeOut(in))), 0.f});
        if (label && !nextLabel_.empty())
            label->drawnText = label->text == nextLabel_ ? "" : nextLabel_;
    } else if (arriveStart_ >= 0) {
        const double k = clamp01((stage.now() - arriveStart_) / kBoardIn);
        const double kc = clamp01((stage.now() - arriveStart_) / kCardOut);
        const float away = reduced ? 0.f : -kBoardTravel * static_cast<float>(k * k);
        ghost_.setDrawOffset({ghostX_ + away, 0.f});
        ghost_.setDrawAlpha(static_cast<float>(1 - k));
        card_.setDrawAlpha(std::min(card_.drawAlpha(), static_cast<float>(1 - kc)));
        card_.setDrawOffset({reduced ? 0.f : static_cast<float>(-kCardTravel * kc), 0.f});
        if (label) label->drawnText.clear();
        if (k >= 1 && kc >= 1) {
            arriveStart_ = -1;
            if (card) card->text.clear();
            ghost_.destroy();
            ghost_ = {};
        }
    }
}

}  // namespace surati::motion
