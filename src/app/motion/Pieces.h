#pragma once

#include <vector>

#include "app/motion/Stage.h"

namespace surati::motion {

// Motion's own small things in flight: a burst of confetti and diamonds
// thrown up from a point, falling as they fade, and won diamonds flying
// along a curve to the counter.
class Pieces {
  public:
    static constexpr double kBurst = 1.0;  // the longest a piece of a burst lives
    static constexpr int kBurstPieces = 36;
    static constexpr float kBurstSpeed = 500.f;   // the slowest throw, canvas units a second
    static constexpr float kBurstSpread = 700.f;  // on top of it, at most
    static constexpr float kBurstLift = 500.f;    // every throw is this much upward too
    static constexpr float kGravity = -1800.f;
    static constexpr double kDiamondFlight = 0.45;  // a won diamond to the counter
    static constexpr int kDiamonds = 6;
    static constexpr double kDiamondStagger = 0.04;
    static constexpr float kDiamondScatter = 120.f;  // where they start, around the source
    static constexpr float kDiamondPull = 700.f;     // how far the curve may bend sideways

    static constexpr float kLargestPiece = 45.f;  // half a diamond's diagonal, and a little

    struct Burst {
        platform::Vec2 at{};
        bool gold = false;    // the ten-fold prize's, diamonds and gold; else a solve's confetti
        platform::Node on{};  // thrown among its children; else on motion's layer
        int order = 0;        // among them
        float around = 0.f;   // thrown out from a ring this far from `at`, keeping it clear
    };
    void burst(Stage& stage, const Burst& b);
    void sendDiamonds(Stage& stage, platform::Vec2 from, platform::Vec2 to);
    void play(Stage& stage);
    bool moving() const { return !pieces_.empty(); }

  private:
    struct Piece {
        platform::Node node;
        platform::Vec2 from, velocity;
        double start = 0;
        double length = 0;
        float gravity = 0.f;
        platform::Vec2 to;  // a diamond's counter; else unused
        bool homing = false;
    };
    std::vector<Piece> pieces_;
};

}  // namespace surati::motion
