#include "app/Motion.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "answer/AllSymbolsScr.h"
#include "app/Theme.h"
#include "game/GameController.h"

namespace surati {

using platform::Node;
using platform::Vec2;

namespace {

double easeOut(double k) {
    return 1 - (1 - k) * (1 - k) * (1 - k);
}

constexpr double kTurn = 2 * std::numbers::pi;

double clamp01(double k) {
    return std::clamp(k, 0.0, 1.0);
}

bool parseInt(const std::string& s, int& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc{} && p == end && !s.empty();
}

}  // namespace

void Motion::start() {
    platform::Scene& scene = engine().scene();
    gc = scene.findComponent<GameController>();
    letters = scene.findComponent<AllSymbolsScr>();
    if (!gc) return;
    // The card stands where the picture is, above the board.
    Node bgGame = gc->Opshi.child("Game/BgGame");
    card_ = scene.create("NextLevelCard", bgGame);
    card_.setLocalPosition(gc->PicsGameObj.localPosition());
    card_.setSize({760.f, 260.f});
    card_.setOrder(3);
    platform::TextElement t;
    t.fontSize = t.maxSize = 150.f;
    t.color = theme::kGold;
    t.bold = true;
    t.alpha = 0.f;
    card_.addText(t);
    parseInt(gc->ScoreText.getText(), shownScore_);
    targetScore_ = shownScore_;
    storedLevel_ = engine().prefs().getInt(keys::NumberQ);
}

void Motion::update() {
    if (!gc || !letters) return;
    const double now = engine().time();
    watchLetters(now);
    watchVerdict(now);
    watchBalance(now);
    watchAdvance(now);
    play(now);
}

bool Motion::animating() const {
    return !glides_.empty() || shakeStart_ >= 0 || countStart_ >= 0 || advanceStart_ >= 0 ||
           arriveStart_ >= 0;
}

void Motion::glide(Node node, Vec2 from, double now, double length) {
    std::erase_if(glides_, [&](const Glide& g) { return g.node == node; });
    glides_.push_back({node, from, now, length});
    node.setDrawOffset(from);
}

// A letter placed flies from the tile that just left the keyboard; a letter
// given back flies from its slot to the tile that just came back.
void Motion::watchLetters(double now) {
    std::vector<platform::ObjectId> ids;
    std::vector<std::string> placed;
    for (const Node& slot : gc->CurrSymbols) {
        ids.push_back(slot.id());
        placed.push_back(letterOf(slot));
    }
    std::vector<bool> shown;
    for (const Node& tile : gc->Klavyaturan) shown.push_back(tile.shown());
    if (ids == slots_ && shown.size() == tileShown_.size()) {
        for (std::size_t j = 0; j < ids.size(); ++j) {
            const bool in = slotLetters_[j].empty() && !placed[j].empty();
            const bool out = !slotLetters_[j].empty() && placed[j].empty();
            if (!in && !out) continue;
            const std::string& letter = in ? placed[j] : slotLetters_[j];
            for (std::size_t i = 0; i < shown.size(); ++i) {
                const Node& tile = gc->Klavyaturan[i];
                if (tileShown_[i] == shown[i] || shown[i] != out || letterOf(tile) != letter)
                    continue;
                const Vec2 slot = gc->CurrSymbols[j].worldRect().center();
                const Vec2 key = tile.worldRect().center();
                if (in)
                    glide(gc->CurrSymbols[j].child("Text"), key - slot, now, kFlight);
                else
                    glide(tile, slot - key, now, kFlight);
                break;
            }
        }
    }
    slots_ = std::move(ids);
    slotLetters_ = std::move(placed);
    tileShown_ = std::move(shown);
}

void Motion::watchVerdict(double now) {
    if (letters->lose && !lose_) shakeStart_ = now;
    lose_ = letters->lose;
}

void Motion::watchBalance(double now) {
    int value = 0;
    if (!parseInt(gc->ScoreText.getText(), value) || value == targetScore_) return;
    countFrom_ = shownScore_;
    targetScore_ = value;
    countStart_ = now;
}

// The press stores the next level at once; the game sets it up 0.95 s later.
void Motion::watchAdvance(double now) {
    const int stored = engine().prefs().getInt(keys::NumberQ);
    if (stored == storedLevel_ + 1 && gc->win && stored < static_cast<int>(gc->questions.size())) {
        advanceStart_ = now;
        arriveStart_ = -1;
        nextLabel_ = "Lv. " + std::to_string(stored + 1);
    }
    storedLevel_ = stored;
    if (advanceStart_ >= 0 && !gc->win) {
        advanceStart_ = -1;
        arriveStart_ = now;
        const Vec2 from{kBoardTravel, 0.f};
        glide(gc->PicsGameObj, from, now, kBoardIn);
        glide(gc->AddPustVandak, from, now, kBoardIn);
        if (!gc->Klavyaturan.empty()) glide(gc->Klavyaturan[0].parent(), from, now, kBoardIn);
    }
}

void Motion::play(double now) {
    playGlides(now);
    playShake(now);
    playCount(now);
    playAdvance(now);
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

void Motion::playCount(double now) {
    platform::TextElement* score = gc->ScoreText.text();
    if (!score || countStart_ < 0) return;
    const double k = clamp01((now - countStart_) / kCount);
    shownScore_ =
        static_cast<int>(std::lround(countFrom_ + (targetScore_ - countFrom_) * easeOut(k)));
    score->drawnText = std::to_string(shownScore_);
    if (k >= 1) {
        countStart_ = -1;
        score->drawnText.clear();
    }
}

// The advance: the solved board leaves to the left as it fades, the card with
// the next level's number comes in, and the label shows it already.
void Motion::playAdvance(double now) {
    platform::TextElement* card = card_.text();
    platform::TextElement* label = gc->NumberQ.text();
    if (advanceStart_ >= 0) {
        const double t = now - advanceStart_;
        const float out = -kBoardTravel * static_cast<float>(std::pow(clamp01(t / kBoardOut), 2));
        gc->PicsGameObj.setDrawOffset({out, 0.f});
        if (!gc->Klavyaturan.empty()) gc->Klavyaturan[0].parent().setDrawOffset({out, 0.f});
        const double in = clamp01((t - kCardDelay) / kCardIn);
        if (card) {
            card->text = nextLabel_;
            card->alpha = static_cast<float>(in);
        }
        card_.setDrawOffset({static_cast<float>(kCardTravel * (1 - easeOut(in))), 0.f});
        if (label) label->drawnText = label->text == nextLabel_ ? "" : nextLabel_;
    } else if (arriveStart_ >= 0) {
        const double k = clamp01((now - arriveStart_) / kCardOut);
        if (card) card->alpha = static_cast<float>(1 - k);
        card_.setDrawOffset({static_cast<float>(-kCardTravel * k), 0.f});
        if (label) label->drawnText.clear();
        if (k >= 1) {
            arriveStart_ = -1;
            if (card) card->text.clear();
        }
    }
}

}  // namespace surati
