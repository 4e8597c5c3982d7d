#pragma once

#include <vector>

#include "platform/Scene.h"

namespace platform {

enum class Clock { Game, Unscaled };

// Slides of positions and fades of alpha, bound to their object: a tween whose
// object is gone is dropped. A new slide of an object replaces the one running
// on it, and a new fade of an element replaces the one running on it, so the
// one started last decides where it ends. A duration of 0 applies at once.
class Tweens {
  public:
    void worldX(Node node, float x, float seconds);
    void localX(Node node, float x, float seconds);
    void localY(Node node, float y, float seconds);
    void local(Node node, Vec2 position, float seconds);

    void fadeImage(Node node, float alpha, float seconds, Clock clock = Clock::Game);
    void fadeText(Node node, float alpha, float seconds, Clock clock = Clock::Game);

    // Advances every tween; `dt` is game time and `unscaledDt` real time.
    void step(float dt, float unscaledDt);
    void forget(ObjectId id);  // the object is being destroyed

    bool running() const { return !slides_.empty() || !fades_.empty(); }
    bool slideRunning(Node node) const;

  private:
    enum class Axis { WorldX, LocalX, LocalY, Local };
    struct Slide {
        Node node;
        Axis axis;
        Vec2 from;
        Vec2 to;
        float duration;
        float elapsed = 0.f;
    };
    enum class Element { Image, Text };
    struct Fade {
        Node node;
        Element element;
        float from;
        float to;
        float duration;
        Clock clock;
        float elapsed = 0.f;
    };

    void startSlide(Node node, Axis axis, Vec2 to, float seconds);
    void startFade(Node node, Element element, float alpha, float seconds, Clock clock);
    static void apply(const Slide& s, float k);
    static void apply(const Fade& f, float k);

    std::vector<Slide> slides_;
    std::vector<Fade> fades_;
};

}  // namespace platform
