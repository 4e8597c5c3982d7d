#include "app/motion/Advance.h"

#include <cmath>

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
            buildGhost(stage, more);
            letters.stop();
            verdict.stopGold();
        }
        level_ = e.value;
    }
    if (advanceStart_ < 0 || gc.win) return;
    // The next level is set up where the board that came in stands.
    advanceStart_ = -1;
    arriveStart_ = stage.now();
    if (ghost_) ghost_.destroy();
    ghost_ = {};
    // The game's frame fades back in: the one that came in stays under it
    // until it is whole. Its cover goes, since the game's cells take taps.
    for (Node n : coming_.children())
        if (n.name() == "Cell") n.destroy();
    coming_.setOrder(layers::kUnderBoard);
    letterKeys(stage);
    deal(stage, pops);
}

// The tiles that came in take the letters the game has just dealt, so each
// tile is seen whole from the frame it takes taps.
void Advance::letterKeys(Stage& stage) {
    const GameController& gc = stage.gc();
    std::vector<Node> keys = comingKeys_.children();
    for (std::size_t i = 0; i < keys.size() && i < gc.Klavyaturan.size(); ++i) {
        const Node text = gc.Klavyaturan[i].child("Text");
        if (!text.text()) continue;
        Node letter = stage.engine().scene().create("Text", keys[i]);
        letter.setSize(text.worldRect().size());
        letter.setWorldPosition(centre(text));
        platform::TextElement t = *text.text();
        t.maxSize *= text.worldScale();
        t.alpha = 1.f;
        letter.addText(t);
    }
}

bool Advance::keysWhole(const Stage& stage) const {
    for (const Node& tile : stage.gc().Klavyaturan) {
        const platform::ImageElement* plate = tile.image();
        const platform::TextElement* letter = tile.child("Text").text();
        if ((plate && plate->alpha < 0.99f) || (letter && letter->alpha < 0.99f)) return false;
    }
    return true;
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
    // The board stands where the one that came in stood, its cells whole
    // (they take taps from this frame on) over the new picture; the slots
    // come in after it, while the game's own reveal fades the tiles in.
    for (const Node& slot : gc.CurrSymbols) deal(slot, kDealSlots);
}

// The solved board as it was, in motion's own objects: the game clears its
// own board at the press.
void Advance::buildGhost(Stage& stage, bool next) {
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
    // The next board as it will come: its frame and a closed cover, on the
    // solved board's grid (where the grid grows, the game's own board shows
    // its sixth row and column at the set-up). None after the last level.
    if (coming_) coming_.destroy();
    if (comingKeys_) comingKeys_.destroy();
    coming_ = comingKeys_ = {};
    if (!next) return;
    coming_ = stage.engine().scene().create("ComingBoard", stage.bgGame());
    coming_.setSize({platform::kCanvasWidth, platform::kCanvasHeight});
    coming_.setOrder(layers::kLeavingBoard);
    auto closed = [&](const Node& from, std::string_view name) {
        const platform::ImageElement* i = from.image();
        if (!i || !from.visible()) return;
        Node n = stage.sprite(coming_, name, i->picture, i->color, from.worldRect().size());
        n.setWorldPosition(centre(from));
    };
    closed(gc.Ramka, "Ramka");
    for (const Node& cell : gc.Vandak2) closed(cell, "Cell");
    coming_.setDrawAlpha(0.f);
    comingKeys_ = stage.engine().scene().create("ComingKeys", stage.bgGame());
    comingKeys_.setSize({platform::kCanvasWidth, platform::kCanvasHeight});
    comingKeys_.setOrder(layers::kUnderBoard);  // under the sheet as it leaves
    comingKeys_.setDrawAlpha(0.f);
    for (const Node& tile : gc.Klavyaturan) {
        const platform::ImageElement* i = tile.image();
        Node key = stage.sprite(comingKeys_, "Tile", i ? i->picture : "",
                                i ? i->color : platform::Color{}, tile.worldRect().size());
        key.setWorldPosition(centre(tile));
        if (!tile.visible()) key.hide();
    }
}

namespace {

// A panel the game brings up on the way (the rating request) stands alone:
// the card does not show through it.
bool panelUp(const GameController& gc) {
    for (const Node& panel : gc.Opshi.child("Panels").children())
        if (panel.visible() && std::abs(panel.worldPosition().x) < 1.f) return true;
    return false;
}

}  // namespace

void Advance::play(Stage& stage) {
    GameController& gc = stage.gc();
    const bool reduced = stage.reduced();
    platform::TextElement* card = card_.child("Text").text();
    if (advanceStart_ >= 0) {
        const double t = stage.now() - advanceStart_;
        for (Node n : {gc.PicsGameObj, gc.AddPustVandak,
                       gc.Klavyaturan.empty() ? Node{} : gc.Klavyaturan[0].parent()}) {
            stage.touch(n);
            n.setDrawAlpha(0.f);
        }
        // One board leaves as the other comes, side by side; with reduced
        // motion the one fades out before the other fades in.
        const double k = clamp01((t - kBoardHold) / kBoardOut);
        if (reduced) {
            ghost_.setDrawAlpha(static_cast<float>(1 - clamp01(2 * k)));
            for (Node n : {coming_, comingKeys_})
                n.setDrawAlpha(static_cast<float>(clamp01(2 * k - 1)));
        } else {
            const float away = kBoardTravel * static_cast<float>(smooth(0, 1, k));
            ghost_.setDrawOffset({-away, 0.f});
            for (Node n : {coming_, comingKeys_}) {
                n.setDrawAlpha(1.f);
                n.setDrawOffset({kBoardTravel - away, 0.f});
            }
        }
        const double in = nextLabel_.empty() ? 0 : clamp01((t - kCardDelay) / kCardIn);
        if (card) card->text = nextLabel_;
        card_.setDrawAlpha(static_cast<float>(in));
        card_.setDrawOffset(
            {reduced ? 0.f : static_cast<float>(kCardTravel * (1 - easeOut(in))), 0.f});
    } else if (arriveStart_ >= 0) {
        // The label and the lit buttons change with the new board, as the game
        // changes them; the card leaves over it.
        const double kc = clamp01((stage.now() - arriveStart_) / kCardOut);
        card_.setDrawAlpha(std::min(card_.drawAlpha(), static_cast<float>(1 - kc)));
        card_.setDrawOffset({reduced ? 0.f : static_cast<float>(-kCardTravel * kc), 0.f});
        const platform::ImageElement* frame = gc.Ramka.image();
        if (coming_ && (!frame || frame->alpha >= 0.99f)) {
            coming_.destroy();
            coming_ = {};
        }
        if (comingKeys_ && keysWhole(stage)) {
            comingKeys_.destroy();
            comingKeys_ = {};
        }
        if (kc >= 1 && !coming_ && !comingKeys_) {
            arriveStart_ = -1;
            if (card) card->text.clear();
        }
    }
    if (card_ && panelUp(gc)) card_.setDrawAlpha(0.f);
}

}  // namespace surati::motion
