#include "app/Motion.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>

#include "answer/AllSymbolsScr.h"
#include "app/Theme.h"
#include "game/GameController.h"

namespace surati {

using platform::Color;
using platform::Node;
using platform::Vec2;

namespace {

constexpr double kTurn = 2 * std::numbers::pi;

double easeOut(double k) {
    return 1 - (1 - k) * (1 - k) * (1 - k);
}

double easeInOut(double k) {
    return k < 0.5 ? 4 * k * k * k : 1 - std::pow(-2 * k + 2, 3) / 2;
}

// Ease out past the end by about a tenth, then back.
double overshoot(double k) {
    const double c = 1.7, u = k - 1;
    return 1 + (c + 1) * u * u * u + c * u * u;
}

double clamp01(double k) {
    return std::clamp(k, 0.0, 1.0);
}

double smooth(double from, double to, double k) {
    const double u = clamp01((k - from) / (to - from));
    return u * u * (3 - 2 * u);
}

float lerp(float a, float b, double k) {
    return a + (b - a) * static_cast<float>(k);
}

Vec2 lerp(Vec2 a, Vec2 b, double k) {
    return {lerp(a.x, b.x, k), lerp(a.y, b.y, k)};
}

Color mix(Color a, Color b, double k) {
    return {lerp(a.r, b.r, k), lerp(a.g, b.g, k), lerp(a.b, b.b, k), lerp(a.a, b.a, k)};
}

bool parseInt(const std::string& s, int& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc{} && p == end && !s.empty();
}

Vec2 centre(const Node& n) {
    return n.worldRect().center();
}

bool named(const Node& n, std::string_view prefix) {
    return n.name().starts_with(prefix);
}

// What a touch presses: whatever acts on a tap, not the plates that only
// keep taps from what lies under them.
bool pressable(const Node& n) {
    return n.button() || named(n, "SymbolObj") || named(n, "CurrSymbolsObj") || named(n, "Kletka");
}

constexpr std::array<Color, 5> kConfetti = {theme::kGold, theme::kDiamond,
                                            Color::bytes(255, 120, 160),
                                            Color::bytes(120, 230, 130), theme::kText};

}  // namespace

// ---- Set-up ------------------------------------------------------------------------------------

Node Motion::sprite(Node parent, std::string_view name, std::string picture, Color color, Vec2 size,
                    int order) {
    Node n = engine().scene().create(name, parent);
    n.setSize(size);
    n.setOrder(order);
    n.addImage({std::move(picture), color, 1.f});
    return n;
}

void Motion::start() {
    platform::Scene& scene = engine().scene();
    gc = scene.findComponent<GameController>();
    letters = scene.findComponent<AllSymbolsScr>();
    if (!gc) return;
    bgGame_ = gc->Opshi.child("Game/BgGame");
    layer_ = scene.create("MotionLayer", bgGame_);
    layer_.setSize({platform::kCanvasWidth, platform::kCanvasHeight});
    layer_.setOrder(4);
    // The card stands where the picture is, above the board, on a plate.
    card_ = sprite(bgGame_, "NextLevelCard", "ui/button", theme::kButtonDark, {560.f, 220.f}, 3);
    card_.setLocalPosition(gc->PicsGameObj.localPosition());
    card_.setDrawAlpha(0.f);
    platform::TextElement t;
    t.maxSize = 130.f;
    t.color = theme::kGold;
    t.bold = true;
    Node cardText = scene.create("Text", card_);
    cardText.setSize({500.f, 180.f});
    cardText.addText(t);
    bridge_ = sprite(gc->Opshi.child("Game"), "ScreenBridge", "", theme::kVictoryBg,
                     {platform::kCanvasWidth, platform::kCanvasHeight}, -1);
    bridge_.image()->extends = true;
    bridge_.hide();
    adviceButton_ = bgGame_.child("AdviceButton");
    addButton_ = gc->ScoreText.parent().child("AddAlmazButton");
    counterIcon_ = gc->ScoreText.parent().child("Diamond");
    balance_ = gc->Opshi.child("Panels/HushumMenu/Balance");
    parseInt(gc->ScoreText.getText(), shownScore_);
    targetScore_ = shownScore_;
    storedLevel_ = engine().prefs().getInt(keys::NumberQ);
    openings_ = gc->clickVandak;
}

void Motion::lookUpdate() {
    if (!gc || !letters) return;
    const double now = engine().time();
    reduced_ = engine().device().reducedMotion();
    resetLooks();
    watchPress();
    watchLetters(now);
    watchVerdict(now);
    watchBalance(now);
    watchAdvance(now);
    watchCells(now);
    watchPanels(now);
    play(now);
}

bool Motion::animating() const {
    return !glides_.empty() || !flights_.empty() || !pops_.empty() || !pieces_.empty() ||
           shakeStart_ >= 0 || goldStart_ >= 0 || countStart_ >= 0 || advanceStart_ >= 0 ||
           arriveStart_ >= 0 || bridge_.shown() || pointerMoving_;
}

float Motion::nextRandom() {
    random_ = random_ * 1664525u + 1013904223u;
    return static_cast<float>(random_ >> 8) / static_cast<float>(1u << 24);
}

// ---- The looks shared by several effects
// ---------------------------------------------------------

// Scales, alphas, shades and held colours are worked out afresh every frame,
// each effect multiplying in its share, so two effects on one object meet
// and an effect that ends leaves nothing behind.
void Motion::resetLooks() {
    for (Node& n : touched_) {
        n.setDrawScale(1.f);
        n.setDrawAlpha(1.f);
        n.setDrawShade(1.f);
        if (platform::TextElement* t = n.text()) t->drawnColor.reset();
    }
    std::erase_if(touched_, [](const Node& n) { return !n.valid(); });
}

void Motion::touch(Node n) {
    if (!n) return;
    if (std::find(touched_.begin(), touched_.end(), n) == touched_.end()) touched_.push_back(n);
}

void Motion::glide(Node node, Vec2 from, double now, double length) {
    std::erase_if(glides_, [&](const Glide& g) { return g.node == node; });
    glides_.push_back({node, from, now, length});
    node.setDrawOffset(from);
}

void Motion::pop(Node node, PopShape shape, double now, double length, bool owned,
                 float direction) {
    if (!owned)
        std::erase_if(pops_, [&](const Pop& p) { return p.node == node && p.shape == shape; });
    pops_.push_back({node, shape, now, length, owned, direction});
    touch(node);
}

// ---- Watching the game
// ---------------------------------------------------------------------------

void Motion::watchPress() {
    const platform::Input& in = engine().input();
    if (in.pressed) {
        // What lies under the finger now that the frame's moves are done: the
        // engine's press target was found before the game and the tweens ran.
        // A press lifted in the same frame is let go below without a look.
        Node h = in.released ? Node{} : engine().scene().hitTest(in.pressPosition);
        pressed_ = h && pressable(h) ? h : Node{};
        pointerDone_ = pointerDone_ || pointerStart_ >= 0;
    }
    if (in.released) {
        pressed_ = {};
        pointerDone_ = pointerDone_ || pointerStart_ >= 0;
    }
}

// A letter placed flies on its tile from the tile that just left the
// keyboard; a letter given back flies from its slot to the tile that just
// came back. Letters placed together leave one after another.
void Motion::watchLetters(double now) {
    // This frame's, in last frame's buffers: they are swapped in at the end.
    std::vector<platform::ObjectId>& ids = slotsNow_;
    std::vector<std::string>& placed = slotLettersNow_;
    std::vector<bool>& shown = tileShownNow_;
    ids.clear();
    placed.resize(gc->CurrSymbols.size());
    shown.clear();
    for (std::size_t j = 0; j < gc->CurrSymbols.size(); ++j) {
        const Node& slot = gc->CurrSymbols[j];
        ids.push_back(slot.id());
        placed[j] = letterOf(slot);
    }
    for (const Node& tile : gc->Klavyaturan) shown.push_back(tile.shown());
    if (ids == slots_ && shown.size() == tileShown_.size() && advanceStart_ < 0) {
        std::vector<bool> used(shown.size(), false);
        int together = 0;
        for (std::size_t j = 0; j < ids.size(); ++j) {
            const bool in = slotLetters_[j].empty() && !placed[j].empty();
            const bool out = !slotLetters_[j].empty() && placed[j].empty();
            if (!in && !out) continue;
            const std::string& letter = in ? placed[j] : slotLetters_[j];
            std::size_t from = shown.size();
            for (std::size_t i = 0; i < shown.size(); ++i) {
                if (used[i] || tileShown_[i] == shown[i] || shown[i] != out ||
                    letterOf(gc->Klavyaturan[i]) != letter)
                    continue;
                from = i;
                break;
            }
            // The whole-word hint leaves its tiles where they are: the letter
            // comes from the tile the answer names.
            if (from == shown.size() && in && j < GameController::tar.size()) {
                const auto t = static_cast<std::size_t>(GameController::tar[j]);
                if (t < shown.size() && letterOf(gc->Klavyaturan[t]) == letter) from = t;
            }
            if (from == shown.size()) continue;
            used[from] = true;
            fly(gc->Klavyaturan[from], gc->CurrSymbols[j], in, now + together * kFlightStagger);
            ++together;
        }
        // Tiles that left with no letter placed were taken away by the hint.
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (!tileShown_[i] || shown[i] || used[i] || reduced_) continue;
            const Node& tile = gc->Klavyaturan[i];
            Node puff =
                sprite(layer_, "RemovedTile", "ui/tile", theme::kTile, tile.worldRect().size());
            puff.setWorldPosition(centre(tile));
            Node text = engine().scene().create("Text", puff);
            text.setSize(tile.child("Text").worldRect().size());
            text.setLocalPosition(tile.child("Text").localPosition());
            platform::TextElement t = *tile.child("Text").text();
            t.drawnText.clear();
            t.drawnColor.reset();
            text.addText(t);
            pop(puff, PopShape::Puff, now, 0.35, true);
        }
    }
    slots_.swap(ids);
    slotLetters_.swap(placed);
    tileShown_.swap(shown);
}

void Motion::fly(Node tile, Node slot, bool in, double start) {
    const Vec2 tileAt = centre(tile), slotAt = centre(slot);
    const float tileW = tile.worldRect().width;
    const float slotW = slot.worldRect().width;
    const float ratio = tileW > 0.f ? slotW / tileW : 1.f;
    Node flyer = sprite(layer_, "FlyingLetter", "ui/tile", theme::kTile, {tileW, tileW});
    Node label = engine().scene().create("Text", flyer);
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
    f.hidden = in ? slot.child("Text") : tile;
    f.from = in ? tileAt : slotAt;
    f.to = in ? slotAt : tileAt;
    f.fromScale = in ? 1.f : ratio;
    f.toScale = in ? ratio : 1.f;
    f.in = in;
    f.start = start;
    flyer.setWorldPosition(f.from);
    flyer.setDrawScale(f.fromScale);
    // A letter on its way back replaces the one that was flying in.
    std::erase_if(flights_, [&](Flight& g) {
        if (g.hidden != f.hidden && g.hidden != slot.child("Text")) return false;
        g.flyer.hide();
        g.flyer.destroy();
        return true;
    });
    flights_.push_back(f);
}

// The verdict's colour and the shake wait for the last letter to land; the
// gold of a solve then runs along the word.
void Motion::watchVerdict(double now) {
    if (letters->lose && !lose_) shakePending_ = true;
    if (!letters->lose) shakePending_ = false;
    lose_ = letters->lose;
    if (gc->win && !win_) goldPending_ = true;
    if (!gc->win) {
        goldPending_ = false;
        goldStart_ = -1;
    }
    win_ = gc->win;
    if (prizeBool_ != gc->prizeBool && gc->prizeBool) {
        // The video's ten-fold prize: its own fanfare over the banner, heard
        // under reduced motion too.
        if (gc->soundOn()) sounds_.emplace_back(kTenfold);
        if (!reduced_) {
            Node prize = gc->PrizeN;
            burst(centre(prize), now, true);
            pop(prize, PopShape::Pulse, now, 0.6);
        }
    }
    prizeBool_ = gc->prizeBool;
    const bool landing =
        std::any_of(flights_.begin(), flights_.end(), [](const Flight& f) { return f.in; });
    if (landing) return;
    if (shakePending_) {
        shakePending_ = false;
        if (!reduced_) shakeStart_ = now;
    }
    if (goldPending_) {
        goldPending_ = false;
        goldStart_ = now;
        if (!reduced_) burst(centre(gc->PicsGameObj), now, false);
    }
}

void Motion::watchBalance(double now) {
    int value = 0;
    if (!parseInt(gc->ScoreText.getText(), value) || value == targetScore_) return;
    countFrom_ = shownScore_;
    countStart_ = now;
    if (value > targetScore_ && !reduced_) {
        // Won: the diamonds fly in first, from the advert's reward where it
        // rises, else from the board.
        Vec2 from = centre(gc->PicsGameObj);
        if (const platform::ImageElement* i = gc->InCoinEffect.image(); i && i->alpha > 0.f)
            from = centre(gc->InCoinEffect);
        else if (ghost_.visible())
            from = from + ghost_.drawOffset();
        sendDiamonds(from, now);
        countStart_ = now + kDiamondFlight;
    }
    targetScore_ = value;
}

// The press stores the next level at once; the game sets it up 0.95 s later
// (longer with an advert between).
void Motion::watchAdvance(double now) {
    const int stored = engine().prefs().getInt(keys::NumberQ);
    if (stored == storedLevel_ + 1 && gc->win) {
        advanceStart_ = now;
        arriveStart_ = -1;
        const bool more = stored < static_cast<int>(gc->questions.size());
        nextLabel_ = more ? levelLabel(stored) : "";
        buildGhost();
        for (Flight& f : flights_) {
            f.flyer.hide();
            f.flyer.destroy();
        }
        flights_.clear();
        goldStart_ = -1;
    }
    storedLevel_ = stored;
    if (advanceStart_ < 0 || gc->win) return;
    // The next level is set up: it is dealt in place, column by column, as
    // the solved board leaves over it; nothing that takes taps is drawn away
    // from where it takes them.
    advanceStart_ = -1;
    arriveStart_ = now;
    ghostX_ = ghost_.drawOffset().x;
    float left = 0.f;
    for (const Node& cell : gc->Vandak2)
        if (cell.visible()) left = std::min(left, cell.worldRect().left);
    auto deal = [&](const Node& n, double after) {
        if (!n.visible()) return;
        const double column = std::max(0.f, n.worldRect().left - left) / 100.f;
        pop(n, reduced_ ? PopShape::Fade : PopShape::Appear, now + after + column * kDealStagger,
            kPop);
    };
    deal(gc->Ramka, 0);
    deal(gc->Nkary, 0);
    for (const Node& cell : gc->Vandak2) deal(cell, 0.02);
    for (const Node& slot : gc->CurrSymbols) deal(slot, 0.05);
    for (const Node& tile : gc->Klavyaturan) deal(tile, 0.08);
}

// The solved board as it was, in our own objects: the game clears its own
// board at the press.
void Motion::buildGhost() {
    if (ghost_) ghost_.destroy();
    ghost_ = engine().scene().create("LeavingBoard", bgGame_);
    ghost_.setSize({platform::kCanvasWidth, platform::kCanvasHeight});
    ghost_.setOrder(1);
    // The cells keep the alpha the solve's fade has them at; the rest were
    // whole until the press, whose fades have just begun.
    auto copy = [&](const Node& from, std::string_view name, bool keepAlpha = false) {
        const platform::ImageElement* i = from.image();
        if (!i || !from.visible()) return Node{};
        Node n = sprite(ghost_, name, i->picture, i->color, from.worldRect().size());
        if (keepAlpha) n.image()->alpha = i->alpha;
        n.setWorldPosition(centre(from));
        return n;
    };
    copy(gc->Ramka, "Ramka");
    copy(gc->Nkary, "Nkary");
    for (const Node& cell : gc->Vandak2)
        if (cell.image() && cell.image()->alpha > 0.f) copy(cell, "Cell", true);
    for (const Node& slot : gc->CurrSymbols) {
        Node plate = copy(slot, "Slot");
        const Node text = slot.child("Text");
        if (!plate || !text.text()) continue;
        Node letter = engine().scene().create("Text", plate);
        letter.setSize(text.worldRect().size());
        platform::TextElement t = *text.text();
        t.maxSize *= text.worldScale();
        t.drawnColor.reset();
        letter.addText(t);
    }
}

// A cover cell opened grows as it fades; an opening bought pulses the count.
void Motion::watchCells(double now) {
    cellOpen_.resize(gc->Vandak2.size(), false);
    while (cellKeys_.size() < gc->Vandak2.size())
        cellKeys_.push_back(keys::kletka(static_cast<int>(cellKeys_.size())));
    for (std::size_t i = 0; i < gc->Vandak2.size(); ++i) {
        const Node& cell = gc->Vandak2[i];
        const bool open = engine().prefs().has(cellKeys_[i]);
        if (open && !cellOpen_[i] && !gc->win && !reduced_ && cell.visible())
            pop(cell, PopShape::Grow, now, 0.35);
        cellOpen_[i] = open;
    }
    if (gc->clickVandak > openings_ && !gc->win) {
        Node count = gc->VandakBaceluqanakyText.parent();
        pop(count, PopShape::Pulse, now, 0.45);
    }
    openings_ = gc->clickVandak;
}

// The backdrop fades in, a panel that slides settles past its place and
// back, and one that appears at once grows in.
void Motion::watchPanels(double now) {
    Node panels = gc->Opshi.child("Panels");
    std::vector<Node> all = panels.children();
    panelX_.resize(all.size(), 0.f);
    for (std::size_t p = 0; p < all.size(); ++p) {
        Node panel = all[p];
        const float x = panel.worldPosition().x;
        const float was = panelX_[p];
        panelX_[p] = x;
        if (std::abs(x) > 0.5f || std::abs(was) <= 0.5f || !panel.visible()) continue;
        if (panel.name() == "BackgraundDark")
            pop(panel, PopShape::Fade, now, kBackdropIn);
        else if (std::abs(was) >= 500.f)
            pop(panel, reduced_ ? PopShape::Fade : PopShape::Appear, now, kPop);
        else if (!reduced_)
            pop(panel, PopShape::Settle, now, kSettle, false, was < 0.f ? 1.f : -1.f);
    }
}

// ---- Drawing
// ---------------------------------------------------------------------------------------

void Motion::play(double now) {
    playGlides(now);
    playUsedTiles();
    playFlights(now);
    playShake(now);
    playGold(now);
    playCount(now);
    playAdvance(now);
    playPops(now);
    playPieces(now);
    playVictoryBridge();
    playDeadControls();
    playPress();
    playPointer(now);
}

void Motion::playGlides(double now) {
    for (auto it = glides_.begin(); it != glides_.end();) {
        const double k = (now - it->start) / it->length;
        if (k >= 1 || !it->node) {
            it->node.setDrawOffset({});
            it = glides_.erase(it);
            continue;
        }
        it->node.setDrawOffset(it->from * static_cast<float>(1 - easeOut(clamp01(k))));
        ++it;
    }
}

// A tile whose letter is placed is drawn as used, even where the game shows
// it again without taking taps (the hint that removes the extra letters
// shows the answer's tiles, the whole-word hint leaves them).
void Motion::playUsedTiles() {
    for (std::size_t i = 0; i < gc->Klavyaturan.size(); ++i) {
        Node tile = gc->Klavyaturan[i];
        const bool named = std::find(GameController::tar.begin(), GameController::tar.end(),
                                     static_cast<int>(i)) != GameController::tar.end();
        if (!tile.shown() || (tile.hitEnabled() && !(gc->win && named && advanceStart_ < 0)))
            continue;
        touch(tile);
        tile.setDrawAlpha(0.f);
    }
}

void Motion::playFlights(double now) {
    bool landing = false;
    for (auto it = flights_.begin(); it != flights_.end();) {
        const double k = (now - it->start) / kFlight;
        if (k >= 1 || !it->hidden || !it->flyer) {
            it->flyer.hide();
            it->flyer.destroy();
            it = flights_.erase(it);
            continue;
        }
        landing = landing || it->in;
        touch(it->hidden);
        const double e = easeOut(clamp01(k));
        if (reduced_) {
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
            it->flyer.image()->color.a = theme::kTile.a * static_cast<float>(1 - smooth(0.6, 1, u));
            if (platform::TextElement* t = it->flyer.child("Text").text())
                t->color = mix(theme::kTileText, theme::kSlotText, smooth(0.74, 0.8, u));
        }
        ++it;
    }
    if (!landing) return;
    for (const Node& slot : gc->CurrSymbols) {
        Node text = slot.child("Text");
        touch(text);
        if (platform::TextElement* t = text.text()) t->drawnColor = theme::kSlotText;
    }
}

// The row shakes sideways, dying down.
void Motion::playShake(double now) {
    if (shakeStart_ < 0) return;
    Node row = gc->AddPustVandak;
    const double k = (now - shakeStart_) / kShake;
    if (k >= 1) {
        shakeStart_ = -1;
        row.setDrawOffset({});
        return;
    }
    const double dx = std::sin(k * kShakeSwings * kTurn) * kShakeWidth * (1 - k);
    row.setDrawOffset({static_cast<float>(dx), row.drawOffset().y});
}

// The solved word turns gold letter by letter, each with a pop.
void Motion::playGold(double now) {
    if (goldStart_ < 0) return;
    const std::size_t n = gc->CurrSymbols.size();
    if (now - goldStart_ >= static_cast<double>(n) * kGoldStagger + kPop) {
        goldStart_ = -1;
        return;
    }
    for (std::size_t j = 0; j < n; ++j) {
        Node text = gc->CurrSymbols[j].child("Text");
        touch(text);
        const double k = (now - goldStart_ - static_cast<double>(j) * kGoldStagger) / kPop;
        if (k < 0) {
            if (platform::TextElement* t = text.text()) t->drawnColor = theme::kSlotText;
        } else if (k < 1 && !reduced_) {
            text.setDrawScale(1.f + 0.4f * static_cast<float>(std::sin(k * std::numbers::pi)));
        }
    }
}

void Motion::playCount(double now) {
    platform::TextElement* score = gc->ScoreText.text();
    // The hint menu shows the balance as the bar draws it.
    if (platform::TextElement* mirror = balance_.text(); mirror && score)
        mirror->drawnText = score->drawnText.empty() ? score->text : score->drawnText;
    if (!score || countStart_ < 0) return;
    const double k = (now - countStart_) / kCount;
    shownScore_ = static_cast<int>(
        std::lround(countFrom_ + (targetScore_ - countFrom_) * easeOut(clamp01(k))));
    score->drawnText = std::to_string(shownScore_);
    if (k >= 1) {
        countStart_ = -1;
        score->drawnText.clear();
    }
    if (platform::TextElement* mirror = balance_.text())
        mirror->drawnText = score->drawnText.empty() ? score->text : score->drawnText;
    if (k >= 1) return;
    // The counter swells as it counts.
    if (k > 0 && !reduced_) {
        const float swell = 1.f + 0.18f * static_cast<float>(std::sin(k * std::numbers::pi));
        for (Node n : {gc->ScoreText, counterIcon_}) {
            touch(n);
            n.setDrawScale(n.drawScale() * swell);
        }
    }
}

// The advance: the solved board, in our own copy, waits with its gold word,
// drifts, and leaves to the left as the next board is dealt in under it; the
// card with the next level's number stands on it meanwhile, and the label
// shows the number already.
void Motion::playAdvance(double now) {
    platform::TextElement* card = card_.child("Text").text();
    platform::TextElement* label = gc->NumberQ.text();
    if (advanceStart_ >= 0) {
        const double t = now - advanceStart_;
        for (Node n : {gc->PicsGameObj, gc->AddPustVandak,
                       gc->Klavyaturan.empty() ? Node{} : gc->Klavyaturan[0].parent()}) {
            touch(n);
            n.setDrawAlpha(0.f);
        }
        const double drift = reduced_ ? 0 : easeInOut(clamp01((t - kBoardHold) / kBoardDrift));
        ghost_.setDrawOffset({-kDriftWidth * static_cast<float>(drift), 0.f});
        const double in = nextLabel_.empty() ? 0 : clamp01((t - kCardDelay) / kCardIn);
        if (card) card->text = nextLabel_;
        card_.setDrawAlpha(static_cast<float>(in));
        card_.setDrawOffset(
            {reduced_ ? 0.f : static_cast<float>(kCardTravel * (1 - easeOut(in))), 0.f});
        if (label && !nextLabel_.empty())
            label->drawnText = label->text == nextLabel_ ? "" : nextLabel_;
    } else if (arriveStart_ >= 0) {
        const double k = clamp01((now - arriveStart_) / kBoardIn);
        const double kc = clamp01((now - arriveStart_) / kCardOut);
        const float away = reduced_ ? 0.f : -kBoardTravel * static_cast<float>(k * k);
        ghost_.setDrawOffset({ghostX_ + away, 0.f});
        ghost_.setDrawAlpha(static_cast<float>(1 - k));
        card_.setDrawAlpha(std::min(card_.drawAlpha(), static_cast<float>(1 - kc)));
        card_.setDrawOffset({reduced_ ? 0.f : static_cast<float>(-kCardTravel * kc), 0.f});
        if (label) label->drawnText.clear();
        if (k >= 1 && kc >= 1) {
            arriveStart_ = -1;
            if (card) card->text.clear();
            ghost_.destroy();
            ghost_ = {};
        }
    }
}

void Motion::playPops(double now) {
    for (auto it = pops_.begin(); it != pops_.end();) {
        Pop& p = *it;
        const double k = (now - p.start) / p.length;
        if (k >= 1 || !p.node) {
            if (p.shape == PopShape::Settle) p.node.setDrawOffset({});
            if (p.owned) {
                p.node.hide();
                p.node.destroy();
            }
            it = pops_.erase(it);
            continue;
        }
        Node n = p.node;
        touch(n);
        const double u = clamp01(k);
        float scale = 1.f, alpha = 1.f;
        switch (p.shape) {
            case PopShape::Appear:
                scale = lerp(0.7f, 1.f, overshoot(u));
                alpha = static_cast<float>(smooth(0, 0.5, u));
                break;
            case PopShape::Fade:
                alpha = static_cast<float>(u);
                break;
            case PopShape::Pulse:
                scale = 1.f + 0.22f * static_cast<float>(std::sin(u * std::numbers::pi));
                break;
            case PopShape::Grow:
                scale = 1.f + 0.18f * static_cast<float>(easeOut(u));
                break;
            case PopShape::Puff:
                scale = 1.f + 0.4f * static_cast<float>(easeOut(u));
                alpha = static_cast<float>(1 - u);
                break;
            case PopShape::Settle:
                n.setDrawOffset({p.direction * kOvershoot *
                                     static_cast<float>(std::sin(u * std::numbers::pi) * (1 - u)),
                                 0.f});
                break;
        }
        n.setDrawScale(n.drawScale() * scale);
        n.setDrawAlpha(n.drawAlpha() * alpha);
        ++it;
    }
}

// A burst from a point: confetti and diamonds thrown up, falling as they fade.
void Motion::burst(Vec2 at, double now, bool gold) {
    for (int i = 0; i < kBurstPieces; ++i) {
        const bool diamond = gold ? i % 2 == 0 : i % 5 == 0;
        const Color c = gold ? (diamond ? theme::kDiamond : theme::kGold)
                             : kConfetti[static_cast<std::size_t>(i) % kConfetti.size()];
        const Vec2 size = diamond ? Vec2{60.f, 60.f} : Vec2{28.f, 42.f};
        Node n = sprite(layer_, "Confetti", diamond ? "ui/diamond" : "", c, size);
        const float angle = static_cast<float>(kTurn) * nextRandom();
        const float speed = 500.f + 700.f * nextRandom();
        Piece p;
        p.node = n;
        p.from = at;
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed + 500.f};
        p.start = now;
        p.length = kBurst * (0.7 + 0.3 * nextRandom());
        p.gravity = -1800.f;
        n.setWorldPosition(at);
        pieces_.push_back(p);
    }
}

// Diamonds won fly along a curve to the counter, a little apart.
void Motion::sendDiamonds(Vec2 from, double now) {
    const Vec2 to = centre(counterIcon_);
    for (int i = 0; i < kDiamonds; ++i) {
        Node n = sprite(layer_, "FlyingDiamond", "ui/diamond", theme::kDiamond, {64.f, 64.f});
        Piece p;
        p.node = n;
        p.from = from + Vec2{(nextRandom() - 0.5f) * 120.f, (nextRandom() - 0.5f) * 120.f};
        p.velocity = {(nextRandom() - 0.5f) * 700.f, -150.f};  // the curve's pull
        p.start = now + 0.04 * i;
        p.length = kDiamondFlight - 0.04 * i;
        p.to = to;
        p.homing = true;
        n.setWorldPosition(p.from);
        n.setDrawAlpha(0.f);
        pieces_.push_back(p);
    }
}

void Motion::playPieces(double now) {
    for (auto it = pieces_.begin(); it != pieces_.end();) {
        Piece& p = *it;
        const double t = now - p.start;
        const double k = t / p.length;
        if (k >= 1 || !p.node) {
            p.node.hide();
            p.node.destroy();
            it = pieces_.erase(it);
            continue;
        }
        if (k < 0) {
            p.node.setDrawAlpha(0.f);
            ++it;
            continue;
        }
        if (p.homing) {
            const double e = easeInOut(k);
            const Vec2 pull = p.from + p.velocity;
            const Vec2 a = lerp(p.from, pull, e), b = lerp(pull, p.to, e);
            p.node.setWorldPosition(lerp(a, b, e));
            p.node.setDrawAlpha(1.f);
            p.node.setDrawScale(lerp(1.f, 0.6f, e));
        } else {
            const auto ft = static_cast<float>(t);
            p.node.setWorldPosition(p.from + p.velocity * ft +
                                    Vec2{0.f, 0.5f * p.gravity * ft * ft});
            p.node.setDrawAlpha(static_cast<float>(1 - smooth(0.6, 1, k)));
        }
        ++it;
    }
}

// While the victory screen slides in after the game has gone, the space
// between the two is its colour, not the bars.
void Motion::playVictoryBridge() {
    Node victory = gc->Opshi.child("Game/Victory");
    const platform::Rect v = victory.worldRect(), g = bgGame_.worldRect();
    const float from = v.left + v.width, to = g.left;
    const bool sliding = victory.visible() && victory.worldPosition().x > -1299.f &&
                         victory.worldPosition().x < -0.5f;
    if (!sliding || to <= from) {
        bridge_.hide();
        return;
    }
    bridge_.show();
    // A unit over each edge: the seams are the screens' own.
    bridge_.setSize({to - from + 2.f, platform::kCanvasHeight});
    bridge_.setWorldPosition({(from + to) / 2.f, v.center().y});
}

// While the level is solved the hint and add-diamonds buttons do nothing.
void Motion::playDeadControls() {
    if (!gc->win) return;
    for (Node n : {adviceButton_, addButton_}) {
        touch(n);
        n.setDrawAlpha(n.drawAlpha() * kDeadAlpha);
    }
}

// What is held under the finger is drawn pressed: a little smaller and darker.
void Motion::playPress() {
    if (!pressed_ || !pressed_.visible()) return;
    touch(pressed_);
    pressed_.setDrawScale(pressed_.drawScale() * kPressScale);
    pressed_.setDrawShade(pressed_.drawShade() * kPressShade);
}

// The first level shows how to play until the first touch: a pointer on a
// cover cell, then on the tile of the first letter.
void Motion::playPointer(double now) {
    pointerMoving_ = false;
    const bool showing =
        !pointerDone_ && storedLevel_ == 0 && !gc->win && advanceStart_ < 0 &&
        std::abs(bgGame_.worldPosition().x) < 0.5f &&
        std::abs(gc->Opshi.child("Panels/BackgraundDark").worldPosition().x) > 0.5f &&
        !gc->Vandak2.empty() && !GameController::tar.empty();
    if (!showing) {
        if (pointer_) pointer_.hide();
        if (pointerStart_ >= 0 && !pointerDone_) pointerStart_ = -1;
        return;
    }
    if (!pointer_) {
        pointer_ = sprite(layer_, "Pointer", "ui/pointer", theme::kText, {150.f, 150.f}, 1);
    }
    if (pointerStart_ < 0) pointerStart_ = now;
    pointer_.show();
    // Cell, tile, cell, tile: a short show that keeps frames coming while it
    // plays, then rests on the tile so the screen can rest too.
    const double t = now - pointerStart_;
    pointerMoving_ = t < kPointerShow;
    const Node cell = gc->Vandak2[gc->Vandak2.size() > 12 ? 12 : 0];
    const auto first = static_cast<std::size_t>(GameController::tar[0]);
    const Node tile = first < gc->Klavyaturan.size() ? gc->Klavyaturan[first] : cell;
    const int move = std::min(kPointerMoves, static_cast<int>(t / kPointerStep));
    const double k = move == 0 ? 0 : clamp01((t - move * kPointerStep) / kPointerMove);
    const Vec2 from = centre(move % 2 == 1 ? cell : tile);
    const Vec2 to = centre(move % 2 == 1 ? tile : cell);
    // The fingertip on the target's middle.
    pointer_.setWorldPosition(lerp(move == 0 ? to : from, to, easeInOut(k)) + Vec2{10.f, -64.f});
}

}  // namespace surati
