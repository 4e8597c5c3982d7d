#include "app/motion/Letters.h"

#include <algorithm>

#include "answer/AllSymbolsScr.h"
#include "app/SoundBank.h"
#include "app/Theme.h"
#include "app/motion/Ease.h"
#include "game/GameController.h"

namespace surati::motion {

using platform::Node;
using platform::Vec2;

namespace {

constexpr float kDropFrom = 0.6f;  // a whole-word letter's size as it starts to pop in

}  // namespace

void Letters::watch(Stage& stage, Pops& pops, bool advancing) {
    GameController& gc = stage.gc();
    // This frame's, in last frame's buffers: they are swapped in at the end.
    std::vector<platform::ObjectId>& ids = slotsNow_;
    std::vector<std::string>& placed = slotLettersNow_;
    std::vector<bool>& shown = tileShownNow_;
    ids.clear();
    placed.resize(gc.CurrSymbols.size());
    shown.clear();
    for (std::size_t j = 0; j < gc.CurrSymbols.size(); ++j) {
        const Node& slot = gc.CurrSymbols[j];
        ids.push_back(slot.id());
        placed[j] = letterOf(slot);
    }
    for (const Node& tile : gc.Klavyaturan) shown.push_back(tile.shown());
    if (ids == slots_ && shown.size() == tileShown_.size() && !advancing) {
        std::vector<bool> used(shown.size(), false);
        int together = 0, dropped = 0;
        for (std::size_t j = 0; j < ids.size(); ++j) {
            const bool in = slotLetters_[j].empty() && !placed[j].empty();
            const bool out = !slotLetters_[j].empty() && placed[j].empty();
            if (!in && !out) continue;
            const std::string& letter = in ? placed[j] : slotLetters_[j];
            std::size_t from = shown.size();
            for (std::size_t i = 0; i < shown.size(); ++i) {
                if (used[i] || tileShown_[i] == shown[i] || shown[i] != out ||
                    letterOf(gc.Klavyaturan[i]) != letter)
                    continue;
                from = i;
                break;
            }
            // The whole-word hint leaves its tiles where they are, under the
            // success sheet that rises over them: its letters pop in place.
            if (from == shown.size() && in && j < GameController::tar.size()) {
                drop(stage, gc.CurrSymbols[j], stage.now() + dropped * kDropStagger, j);
                ++dropped;
                continue;
            }
            if (from == shown.size()) continue;
            used[from] = true;
            fly(stage, gc.Klavyaturan[from], gc.CurrSymbols[j], in,
                stage.now() + together * kFlightStagger, j);
            ++together;
        }
        // Tiles that left with no letter placed were taken away by the hint.
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (!tileShown_[i] || shown[i] || used[i] || stage.reduced()) continue;
            puff(stage, pops, gc.Klavyaturan[i]);
        }
    }
    slots_.swap(ids);
    slotLetters_.swap(placed);
    tileShown_.swap(shown);
}

void Letters::puff(Stage& stage, Pops& pops, const Node& tile) {
    Node puff = stage.sprite(stage.layer(), "RemovedTile", "ui/tile", theme::kTile,
                             tile.worldRect().size());
    puff.setWorldPosition(centre(tile));
    Node text = stage.engine().scene().create("Text", puff);
    text.setSize(tile.child("Text").worldRect().size());
    text.setLocalPosition(tile.child("Text").localPosition());
    platform::TextElement t = *tile.child("Text").text();
    t.drawnText.clear();
    t.drawnColor.reset();
    text.addText(t);
    pops.pop(stage, puff, Pops::Shape::Puff, kPuff, true);
}

void Letters::fly(Stage& stage, Node tile, Node slot, bool in, double start, std::size_t index) {
    const Vec2 tileAt = centre(tile), slotAt = centre(slot);
    const float tileW = tile.worldRect().width;
    const float slotW = slot.worldRect().width;
    const float ratio = tileW > 0.f ? slotW / tileW : 1.f;
    Node flyer =
        stage.sprite(stage.layer(), "FlyingLetter", "ui/tile", theme::kTile, {tileW, tileW});
    Node label = stage.engine().scene().create("Text", flyer);
    const Node tileText = tile.child("Text");
    label.setSize(tileText.worldRect().size());
    label.setLocalPosition(tileText.localPosition());
    platform::TextElement t;
    t.text = letterOf(tile);
    t.maxSize = tileText.text() ? tileText.text()->maxSize : 76.f;
    t.color = theme::kTileText;
    t.bold = true;
    label.addText(t);
    Flight f;
    f.flyer = flyer;
    f.tile = tile;
    // A tile given back takes taps at once, so it stands whole at home; only
    // its letter flies back into it.
    f.hidden = in ? slot.child("Text") : tileText;
    f.from = in ? tileAt : slotAt;
    f.to = in ? slotAt : tileAt;
    f.fromScale = in ? 1.f : ratio;
    f.toScale = in ? ratio : 1.f;
    f.in = in;
    f.slot = index;
    f.start = start;
    flyer.setWorldPosition(f.from);
    flyer.setDrawScale(f.fromScale);
    // A letter on its way back replaces the one that was flying in.
    std::erase_if(flights_, [&](Flight& g) {
        if (g.hidden != f.hidden && g.hidden != slot.child("Text") && g.tile != tile) return false;
        g.flyer.hide();
        g.flyer.destroy();
        return true;
    });
    flights_.push_back(f);
}

void Letters::drop(Stage&, Node slot, double start, std::size_t index) {
    Flight f;
    f.hidden = slot.child("Text");
    f.drop = true;
    f.slot = index;
    f.start = start;
    std::erase_if(flights_, [&](Flight& g) {
        if (g.hidden != f.hidden) return false;
        g.flyer.hide();
        g.flyer.destroy();
        return true;
    });
    flights_.push_back(f);
}

// Motion's own sound, beside the game's Write of the tap: the landing.
void Letters::landed(Stage& stage, const Flight& f) {
    if (f.in && stage.gc().soundOn()) stage.engine().lookSound(landClip(f.slot));
}

// The slot's letter grows into it from a little smaller as it comes in,
// heard as it shows.
void Letters::playDrop(Stage& stage, Flight& f, double k) {
    Node text = f.hidden;
    if (k <= 0) {
        text.setDrawAlpha(0.f);
        return;
    }
    if (!f.heard) landed(stage, f);
    f.heard = true;
    text.setDrawAlpha(text.drawAlpha() * static_cast<float>(smooth(0, 0.5, k)));
    if (!stage.reduced()) text.setDrawScale(lerp(kDropFrom, 1.f, overshoot(k)));
}

bool Letters::landing() const {
    return std::any_of(flights_.begin(), flights_.end(), [](const Flight& f) { return f.in; });
}

void Letters::stop() {
    for (Flight& f : flights_) {
        f.flyer.hide();
        f.flyer.destroy();
    }
    flights_.clear();
}

// A tile whose letter is placed is drawn as used, even where the game shows
// it again without taking taps (the hint that removes the extra letters
// shows the answer's tiles, the whole-word hint leaves them).
void Letters::playUsedTiles(Stage& stage, bool advancing) {
    GameController& gc = stage.gc();
    for (std::size_t i = 0; i < gc.Klavyaturan.size(); ++i) {
        Node tile = gc.Klavyaturan[i];
        const bool named = std::find(GameController::tar.begin(), GameController::tar.end(),
                                     static_cast<int>(i)) != GameController::tar.end();
        if (!tile.shown() || (tile.hitEnabled() && !(gc.win && named && !advancing))) continue;
        stage.touch(tile);
        tile.setDrawAlpha(0.f);
    }
}

void Letters::play(Stage& stage, bool advancing) {
    playUsedTiles(stage, advancing);
    const double now = stage.now();
    bool landing = false;
    for (auto it = flights_.begin(); it != flights_.end();) {
        const double k = (now - it->start) / (it->drop ? kDrop : kFlight);
        if (k >= 1 || !it->hidden || (!it->flyer && !it->drop)) {
            if (k >= 1 && it->hidden && !it->heard) landed(stage, *it);
            it->flyer.hide();
            it->flyer.destroy();
            it = flights_.erase(it);
            continue;
        }
        landing = landing || it->in;
        stage.touch(it->hidden);
        const double e = easeOut(clamp01(k));
        if (it->drop) {
            playDrop(stage, *it, k);
        } else if (stage.reduced()) {
            // Shortened to a fade where the letter lands.
            it->flyer.setDrawAlpha(0.f);
            it->hidden.setDrawAlpha(static_cast<float>(clamp01(k)));
        } else {
            it->hidden.setDrawAlpha(0.f);
            it->flyer.setWorldPosition(lerp(it->from, it->to, e));
            it->flyer.setDrawScale(lerp(it->fromScale, it->toScale, e));
            // Near the slot the tile melts into it and its letter takes the slot's
            // colour. The plate fades by its colour, which its letter does not
            // inherit: the letter stays whole until the slot's own takes over.
            // Dark on the plate, light on the slot: it turns within a frame,
            // as the plate is half gone, so it never fades into the plate.
            const double u = it->in ? e : 1 - e;
            it->flyer.image()->color.a =
                it->in ? theme::kTile.a * static_cast<float>(1 - smooth(0.6, 1, u)) : 0.f;
            if (platform::TextElement* t = it->flyer.child("Text").text())
                t->color = mix(theme::kTileText, theme::kSlotText, smooth(0.74, 0.8, u));
        }
        ++it;
    }
    if (!landing) return;
    for (const Node& slot : stage.gc().CurrSymbols) {
        Node text = slot.child("Text");
        stage.touch(text);
        if (platform::TextElement* t = text.text()) t->drawnColor = theme::kSlotText;
    }
}

}  // namespace surati::motion
