#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/Engine.h"

namespace surati::window {

// What the window loop remembers between frames.
struct FrameState {
    std::size_t lastDrawn = 0;  // fingerprint of the picture on screen
    bool input = false;         // input arrived since the last frame
};

// What a pointer event (at a canvas point) does to the next frame's input.
enum class PointerStep {
    Ignored,     // off the canvas (the letterbox bars): nothing is there
    Delivered,   // the next frame sees it
    FrameFirst,  // it would overwrite one the next frame has not seen: run a frame, then again
};
PointerStep pointerEvent(platform::Input& input, bool down, platform::Vec2 canvas);

// A hash of everything the renderer draws: equal fingerprints, equal pictures.
std::size_t sceneFingerprint(const platform::Scene& scene);

// Anything that changes the picture by itself: slides, fades, timed
// sequences, a playing animation, an advert on screen.
bool moving(platform::Engine& engine);

// The clips of one frame, each name once, in first-played order: the same
// clip started twice at once only adds up and clips.
std::vector<std::string> oncePerFrame(const std::vector<std::string>& clips);

}  // namespace surati::window
