#include "app/motion/Touch.h"

#include <algorithm>
#include <cmath>

#include "app/Theme.h"
#include "app/motion/Ease.h"
#include "game/GameController.h"
#include "game/Layers.h"

namespace surati::motion {

using platform::Node;
using platform::Vec2;

namespace {

constexpr platform::Vec2 kPointerSize{150.f, 150.f};
constexpr int kOverPieces = 1;  // the pointer, over motion's other flying things

// What a touch presses: whatever acts on a tap, not the plates that only
// keep taps from what lies under them.
bool pressable(const Node& n) {
    auto named = [&](std::string_view prefix) { return n.name().starts_with(prefix); };
    return n.button() || named("SymbolObj") || named("CurrSymbolsObj") || named("Kletka");
}

}  // namespace

void Press::begin(Stage& stage) {
    GameController& gc = stage.gc();
    adviceButton_ = stage.bgGame().child("AdviceButton");
    addButton_ = gc.ScoreText.parent().child("AddAlmazButton");
}

void Press::watch(Stage& stage) {
    const platform::Input& in = stage.engine().input();
    if (in.pressed) {
        // What lies under the finger now that the frame's moves are done: the
        // engine's press target was found before the game and the tweens ran.
        // A press lifted in the same frame is let go below without a look.
        Node h = in.released ? Node{} : stage.engine().scene().hitTest(in.pressPosition);
        pressed_ = h && pressable(h) ? h : Node{};
    }
    if (in.released) pressed_ = {};
}

void Press::play(Stage& stage, bool solvedUnseen) {
    if (stage.gc().win && !solvedUnseen) {
        for (Node n : {adviceButton_, addButton_}) {
            stage.touch(n);
            n.setDrawAlpha(n.drawAlpha() * kDeadAlpha);
        }
    }
    if (!pressed_ || !pressed_.visible()) return;
    stage.touch(pressed_);
    pressed_.setDrawScale(pressed_.drawScale() * kPressScale);
    pressed_.setDrawShade(pressed_.drawShade() * kPressShade);
}

void Pointer::watch(Stage& stage) {
    const platform::Input& in = stage.engine().input();
    if (in.pressed || in.released) done_ = done_ || start_ >= 0;
}

void Pointer::play(Stage& stage, int level, bool advancing) {
    GameController& gc = stage.gc();
    const Node bgGame = stage.bgGame();
    moving_ = false;
    const bool showing =
        !done_ && level == 0 && !gc.win && !advancing &&
        std::abs(bgGame.worldPosition().x) < 0.5f &&
        std::abs(gc.Opshi.child("Panels/BackgraundDark").worldPosition().x) > 0.5f &&
        !gc.Vandak2.empty() && !GameController::tar.empty();
    if (!showing) {
        if (pointer_) pointer_.hide();
        if (caption_) caption_.hide();
        if (start_ >= 0 && !done_) start_ = -1;
        return;
    }
    if (!pointer_)
        pointer_ = stage.sprite(stage.layer(), "Pointer", "ui/pointer", theme::kText, kPointerSize,
                                kOverPieces);
    if (start_ < 0) start_ = stage.now();
    pointer_.show();
    // Cell, tile, cell, tile: a short show that keeps frames coming while it
    // plays, then rests on the tile so the screen can rest too.
    const double t = stage.now() - start_;
    moving_ = t < kPointerShow;
    const Node cell = gc.Vandak2[gc.Vandak2.size() > 12 ? 12 : 0];
    const auto first = static_cast<std::size_t>(GameController::tar[0]);
    const Node tile = first < gc.Klavyaturan.size() ? gc.Klavyaturan[first] : cell;
    const int move = std::min(kPointerMoves, static_cast<int>(t / kPointerStep));
    const double sinceTurn = t - move * kPointerStep;
    const double k = move == 0 ? 1 : clamp01(sinceTurn / kPointerMove);
    const Vec2 from = centre(move % 2 == 1 ? cell : tile);
    const Vec2 to = centre(move % 2 == 1 ? tile : cell);
    stage.touch(pointer_);
    if (stage.reduced()) {
        pointer_.setWorldPosition((k < 0.5 ? from : to) + kFingertip);
        // Out where it was, gone for a moment, in where it goes.
        pointer_.setDrawAlpha(static_cast<float>(smooth(0.15, 1, std::abs(2 * k - 1))));
    } else {
        pointer_.setWorldPosition(lerp(from, to, easeInOut(k)) + kFingertip);
    }
    caption(stage, move % 2 == 1, k);
}

// The words of the step the pointer shows, turning with it: the old ones
// fade out as it leaves, the new ones in as it arrives.
void Pointer::caption(Stage& stage, bool toTile, double k) {
    if (!caption_) {
        caption_ = stage.engine().scene().create("HowToPlay", stage.layer());
        caption_.setSize(kCaptionSize);
        platform::TextElement t;
        t.maxSize = kCaptionText;
        t.color = theme::kText;
        caption_.addText(t);
    }
    caption_.show();
    caption_.setWorldPosition(kCaptionAt);
    platform::TextElement* t = caption_.text();
    const std::string_view words = (k < 0.5) == toTile ? kOpenCell : kSpell;
    if (t->text != words) t->text = std::string(words);
    stage.touch(caption_);
    caption_.setDrawAlpha(static_cast<float>(smooth(0, 1, std::abs(2 * k - 1))));
}

std::string Pointer::spoken() {
    auto oneLine = [](std::string_view s) {
        std::string out(s);
        std::replace(out.begin(), out.end(), '\n', ' ');
        return out;
    };
    return oneLine(kOpenCell) + ". " + oneLine(kSpell);
}

void VictoryBridge::begin(Stage&) {}

void VictoryBridge::play(Stage& stage, Pieces& pieces) {
    Node victory = stage.gc().Opshi.child("Game/Victory");
    Node game = stage.bgGame();
    const platform::Rect v = victory.worldRect(), g = game.worldRect();
    sliding_ = victory.visible() && victory.worldPosition().x > 1.f - platform::kOffScreen &&
               victory.worldPosition().x < -0.5f;
    // The game screen leaves faster than the victory screen comes: the two
    // are drawn side by side, meeting where one of them really is (the game
    // screen's edge while it still covers the canvas's right, else the
    // victory screen's), so nothing lies between them.
    const float right = v.left + v.width, half = platform::kCanvasWidth / 2.f;
    const bool gap = sliding_ && g.left > right;
    const float meet = !gap ? 0.f : g.left <= half ? g.left : std::max(right, -half);
    if (gap || held_) {
        victory.setDrawOffset({gap ? meet - right : 0.f, victory.drawOffset().y});
        game.setDrawOffset({gap ? meet - g.left : 0.f, game.drawOffset().y});
    }
    held_ = gap;
    // At rest, the victory is celebrated with a few bursts of confetti.
    const bool shown = victory.visible() && std::abs(victory.worldPosition().x) < 0.5f;
    if (!shown) {
        bursts_ = 0;
        return;
    }
    if (bursts_ == 0) nextBurst_ = stage.now();
    if (stage.reduced() || bursts_ >= kBursts || stage.now() < nextBurst_) return;
    const float x = (stage.random() - 0.5f) * kBurstWidth;
    const float y = kBurstHeight * (0.5f + 0.5f * stage.random());
    pieces.burst(stage,
                 {.at = {x, y}, .gold = bursts_ % 2 == 1, .on = victory});  // over its screen
    ++bursts_;
    nextBurst_ = stage.now() + kBurstEvery;
}

}  // namespace surati::motion
