#include "app/front/Frames.h"

#include <algorithm>

#include "game/Levels.h"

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

std::vector<std::string> levelPicturesDrawn(const platform::FrameList& frame) {
    std::vector<std::string> drawn;
    for (const platform::DrawStep& s : frame.steps)
        if (s.resource.starts_with(kLevelPictures) &&
            std::find(drawn.begin(), drawn.end(), s.resource) == drawn.end())
            drawn.push_back(s.resource);
    return drawn;
}

std::vector<std::string> oncePerFrame(const std::vector<std::string>& clips) {
    std::vector<std::string> once;
    for (const std::string& c : clips) {
        if (std::find(once.begin(), once.end(), c) == once.end()) once.push_back(c);
    }
    return once;
}

}  // namespace surati::front
