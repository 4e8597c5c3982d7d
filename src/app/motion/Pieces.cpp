/*
 * Throws sprites and moves them along fixed paths until their time is up. burst and sendDiamonds
 * fill one list, giving each piece a start, a length and a path; play then works out each place
 * from the stage's clock rather than step by step, so uneven frames do not bend a path, and
 * destroys the sprites that are done.
 */
#include "app/motion/Pieces.h"

#include <array>

#include "app/Theme.h"
#include "app/motion/Ease.h"

namespace surati::motion {

using platform::Color;
using platform::Node;
using platform::Vec2;

namespace {

constexpr std::array<Color, 5> kConfetti = {theme::kGold, theme::kDiamond,
                                            Color::bytes(255, 120, 160),
                                            Color::bytes(120, 230, 130), theme::kText};
constexpr Vec2 kDiamondSize{60.f, 60.f};
constexpr Vec2 kConfettiSize{28.f, 42.f};
constexpr Vec2 kFlyingDiamondSize{64.f, 64.f};
constexpr float kLandedScale = 0.6f;  // a diamond reaches the counter this much smaller

}  // namespace

void Pieces::burst(Stage& stage, const Burst& b) {
    for (int i = 0; i < kBurstPieces; ++i) {
        // A gold burst alternates diamonds and gold pieces, 18 of each. A solve's burst has a
        // diamond at every fifth piece, 8 of 36, tinted gold because i % 5 == 0 also picks the
        // first confetti colour.
        const bool diamond = b.gold ? i % 2 == 0 : i % 5 == 0;
        const Color c = b.gold ? (diamond ? theme::kDiamond : theme::kGold)
                               : kConfetti[static_cast<std::size_t>(i) % kConfetti.size()];
        const Vec2 size = diamond ? kDiamondSize : kConfettiSize;
        Node n = stage.sprite(b.on ? b.on : stage.layer(), "Confetti", diamond ? "ui/diamond" : "",
                              c, size, b.order);
        const float angle = static_cast<float>(kTurn) * stage.random();
        const float speed = kBurstSpeed + kBurstSpread * stage.random();
        const Vec2 out{std::cos(angle), std::sin(angle)};
        Piece p;
        p.node = n;
        p.from = b.at + out * b.around;
        p.velocity = out * speed + Vec2{0.f, kBurstLift};
        p.start = stage.now();
        p.length = kBurst * (0.7 + 0.3 * stage.random());
        p.gravity = kGravity;
        // Placed at once, because VictoryBridge bursts after this frame's play has run and the
        // piece would wait a frame for its place.
        n.setWorldPosition(p.from);
        pieces_.push_back(p);
    }
}

void Pieces::sendDiamonds(Stage& stage, Vec2 from, Vec2 to) {
    for (int i = 0; i < kDiamonds; ++i) {
        Node n = stage.sprite(stage.layer(), "FlyingDiamond", "ui/diamond", theme::kDiamond,
                              kFlyingDiamondSize);
        Piece p;
        p.node = n;
        p.from = from + Vec2{(stage.random() - 0.5f) * kDiamondScatter,
                             (stage.random() - 0.5f) * kDiamondScatter};
        // For a homing piece velocity is a distance, not a speed: added to from, it gives the
        // curve's control point.
        p.velocity = {(stage.random() - 0.5f) * kDiamondPull, -150.f};  // the curve's pull
        p.start = stage.now() + kDiamondStagger * i;
        // Later starts get shorter flights, so all land together: the sixth leaves 0.2 s late and
        // takes 0.25 s, ending at 0.45 s like the first. The length must stay above zero if
        // diamonds are added.
        p.length = kDiamondFlight - kDiamondStagger * i;
        p.to = to;
        p.homing = true;
        n.setWorldPosition(p.from);
        n.setDrawAlpha(0.f);
        pieces_.push_back(p);
    }
}

void Pieces::play(Stage& stage) {
    for (auto it = pieces_.begin(); it != pieces_.end();) {
        Piece& p = *it;
        const double t = stage.now() - p.start;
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
            // A quadratic Bezier curve by repeated lerp: at e = 0.5 the place is a quarter from,
            // half pull and a quarter to.
            const Vec2 a = lerp(p.from, pull, e), b = lerp(pull, p.to, e);
            p.node.setWorldPosition(lerp(a, b, e));
            p.node.setDrawAlpha(1.f);
            p.node.setDrawScale(lerp(1.f, kLandedScale, e));
        } else {
            const auto ft = static_cast<float>(t);
            p.node.setWorldPosition(p.from + p.velocity * ft +
                                    Vec2{0.f, 0.5f * p.gravity * ft * ft});
            p.node.setDrawAlpha(static_cast<float>(1 - smooth(0.6, 1, k)));
        }
        ++it;
    }
}

}  // namespace surati::motion
