#include "app/motion/Touch.h"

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
    const double k = move == 0 ? 0 : clamp01((t - move * kPointerStep) / kPointerMove);
    const Vec2 from = centre(move % 2 == 1 ? cell : tile);
    const Vec2 to = centre(move % 2 == 1 ? tile : cell);
    pointer_.setWorldPosition(lerp(move == 0 ? to : from, to, easeInOut(k)) + kFingertip);
}

void VictoryBridge::begin(Stage& stage) {
    bridge_ =
        stage.sprite(stage.gc().Opshi.child("Game"), "ScreenBridge", "", theme::kVictoryBg,
                     {platform::kCanvasWidth, platform::kCanvasHeight}, layers::kUnderScreens);
    bridge_.image()->extends = true;
    bridge_.hide();
}

void VictoryBridge::play(Stage& stage) {
    Node victory = stage.gc().Opshi.child("Game/Victory");
    const platform::Rect v = victory.worldRect(), g = stage.bgGame().worldRect();
    const float from = v.left + v.width, to = g.left;
    const bool sliding = victory.visible() &&
                         victory.worldPosition().x > 1.f - platform::kOffScreen &&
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

}  // namespace surati::motion
