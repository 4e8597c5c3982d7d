#pragma once

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/FrameList.h"

namespace surati::front {

// What a pointer event (at a canvas point) does to the next frame's input.
enum class PointerStep {
    Ignored,     // off the canvas (the letterbox bars): nothing is there
    Delivered,   // the next frame sees it
    FrameFirst,  // it would overwrite one the next frame has not seen: run a frame, then again
};
PointerStep pointerEvent(platform::Input& input, bool down, platform::Vec2 canvas);

// The level pictures `frame` draws, each once. A front end keeps these (and
// one it fetches ahead) and lets every other level picture go: through the
// advance both the leaving board's and the new one's stay, and a player who
// goes through every level does not hold them all.
std::vector<std::string> levelPicturesDrawn(const platform::FrameList& frame);

// The clips of one frame, each name once, in first-played order: the same
// clip started twice at once only adds up and clips.
std::vector<std::string> oncePerFrame(const std::vector<std::string>& clips);

}  // namespace surati::front
