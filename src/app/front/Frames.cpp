#include "app/front/Frames.h"

#include <algorithm>
#include <functional>

#include "app/Motion.h"

namespace surati::front {

PointerStep pointerEvent(platform::Input& input, bool down, platform::Vec2 canvas) {
    if (!platform::onCanvas(canvas)) return PointerStep::Ignored;
    // One press and one release a frame, press first: a tap within one frame
    // is both, but a second press or release waits for the next frame.
    if (down ? (input.pressed || input.released) : input.released) return PointerStep::FrameFirst;
    if (down)
        input.press(canvas);
    else
        input.release(canvas);
    return PointerStep::Delivered;
}

bool moving(platform::Engine& engine) {
    if (engine.busy() || engine.paused()) return true;
    if (auto motion = engine.scene().findComponent<Motion>(); motion && motion->animating())
        return true;
    for (const platform::Node& n : engine.scene().drawOrder()) {
        const platform::AnimatorElement* a = n.animator();
        if (!a || !a->enabled || a->states.empty() || !n.visible()) continue;
        const platform::AnimState& s = a->states[a->current];
        if (!s.next.empty() || a->time < s.length) return true;
    }
    return false;
}

std::vector<std::string> oncePerFrame(const std::vector<std::string>& clips) {
    std::vector<std::string> once;
    for (const std::string& c : clips) {
        if (std::find(once.begin(), once.end(), c) == once.end()) once.push_back(c);
    }
    return once;
}

}  // namespace surati::front
