/*
 * Plays short timed looks on nodes. popAt queues a look, which may start later, and play
 * multiplies its scale and alpha into what the frame already holds, so Stage::frame must have
 * reset the touched nodes first or the looks would compound from frame to frame.
 */
#include "app/motion/Pops.h"

#include "app/motion/Ease.h"

namespace surati::motion {

using platform::Node;

void Pops::popAt(Stage& stage, Node node, Shape shape, double start, double length, bool owned,
                 float direction) {
    // The same shape started again on a node replaces the running one; two pulses at their height
    // would multiply to 1.22 * 1.22, about 1.49.
    if (!owned)
        std::erase_if(pops_, [&](const Pop& p) { return p.node == node && p.shape == shape; });
    pops_.push_back({node, shape, start, length, owned, direction});
    stage.touch(node);
}

void Pops::play(Stage& stage) {
    for (auto it = pops_.begin(); it != pops_.end();) {
        Pop& p = *it;
        const double k = (stage.now() - p.start) / p.length;
        if (k >= 1 || !p.node) {
            // Stage::frame resets scale, alpha and shade but not offsets, so a settle has to clear
            // its own.
            if (p.shape == Shape::Settle) p.node.setDrawOffset({});
            if (p.owned) {
                p.node.hide();
                p.node.destroy();
            }
            it = pops_.erase(it);
            continue;
        }
        Node n = p.node;
        stage.touch(n);
        // Before its start a pop's k is negative and clamps to 0, so a delayed Fade keeps its node
        // at alpha 0 until its turn.
        const double u = clamp01(k);
        float scale = 1.f, alpha = 1.f;
        switch (p.shape) {
            case Shape::Appear:
                scale = lerp(kAppearFrom, 1.f, overshoot(u));
                alpha = static_cast<float>(smooth(0, 0.5, u));
                break;
            case Shape::Fade:
                alpha = static_cast<float>(u);
                break;
            case Shape::Pulse:
                scale = 1.f + kPulse * static_cast<float>(hump(u));
                break;
            case Shape::Grow:
                scale = 1.f + kGrow * static_cast<float>(easeOut(u));
                break;
            case Shape::Puff:
                scale = 1.f + kPuff * static_cast<float>(easeOut(u));
                alpha = static_cast<float>(1 - u);
                break;
            case Shape::Settle:
                if (!stage.reduced())
                    n.setDrawOffset(
                        {p.direction * kOvershoot * static_cast<float>(hump(u) * (1 - u)), 0.f});
                break;
        }
        // Reduced motion keeps only the fade of a pop: nothing swells or shrinks.
        if (stage.reduced()) scale = 1.f;
        n.setDrawScale(n.drawScale() * scale);
        n.setDrawAlpha(n.drawAlpha() * alpha);
        ++it;
    }
}

}  // namespace surati::motion
