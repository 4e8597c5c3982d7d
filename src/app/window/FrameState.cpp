/*
 * Answers three questions for the window loop: which pointer events the coming frame may see,
 * whether the scene looks different from the one last drawn, and whether it will change without
 * input. It also thins out a frame's repeated sounds. Nothing is remembered here between calls;
 * pointer events are written straight into the engine's input.
 */
#include "app/window/FrameState.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>

namespace surati::window {

namespace {

struct Hasher {
    // 64 bits wherever size_t is narrower (the browser build).
    std::uint64_t h = 0xcbf29ce484222325ull;
    // The old hash is shifted into the sum, so the order of the values counts: swapping a width
    // and a height gives another result.
    void add(std::uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }
    void add(float f) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);  // no std::bit_cast in every library yet
        add(std::uint64_t{bits});
    }
    void add(const platform::Color& c) {
        add(c.r);
        add(c.g);
        add(c.b);
        add(c.a);
    }
    void add(const std::string& s) { add(std::uint64_t{std::hash<std::string>{}(s)}); }
};

}  // namespace

// Press, release, press before one frame gives Delivered, Delivered, FrameFirst. The release
// passes because only an earlier release blocks it; the second press must be offered again after a
// frame has run.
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

std::size_t sceneFingerprint(const platform::Scene& scene) {
    Hasher h;
    for (const platform::Node& n : scene.drawOrder()) {
        const platform::ImageElement* image = n.image();
        const platform::TextElement* text = n.text();
        // Nodes that draw nothing stay out, so moving or renaming them does not change the
        // fingerprint.
        if ((!image && !text) || !n.visible()) continue;
        h.add(static_cast<std::uint64_t>(n.id().index));
        platform::Rect r = n.worldRect();
        h.add(r.left);
        h.add(r.bottom);
        h.add(r.width);
        h.add(r.height);
        if (image) {
            h.add(image->picture);
            h.add(image->color);
            h.add(image->alpha);
        }
        if (text) {
            h.add(text->text);
            h.add(text->color);
            h.add(text->alpha);
            h.add(text->maxSize);
            h.add(static_cast<std::uint64_t>(text->align));
            h.add(static_cast<std::uint64_t>(text->bold));
        }
    }
    return static_cast<std::size_t>(h.h);
}

bool moving(platform::Engine& engine) {
    if (engine.busy() || engine.paused()) return true;
    for (const platform::Node& n : engine.scene().drawOrder()) {
        const platform::AnimatorElement* a = n.animator();
        if (!a || !a->enabled || a->states.empty() || !n.visible()) continue;
        const platform::AnimState& s = a->states[a->current];
        // A state with a successor counts as moving even past its length. A last state of length
        // 0.5 stops counting once its time reaches 0.5.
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

}  // namespace surati::window
