/*
 * Moves nodes and fades their images or texts over time. Each request reads its start value from
 * the node and is either applied at once or queued in slides_ or fades_. step() then advances both
 * queues, writes the new values to the nodes and drops what has finished. A new request replaces
 * the one it conflicts with, so two tweens never fight over the same value.
 */
#include "platform/Tweens.h"

#include <algorithm>

namespace platform {

namespace {

// Quick start, gentle stop: the usual feel of a UI slide.
float easeOutQuad(float k) {
    // Halfway through the time, k = 0.5 gives 1 - 0.25 = 0.75, so a slide from 0 to 100 is already
    // at 75.
    return 1.f - (1.f - k) * (1.f - k);
}

Vec2 lerp(Vec2 a, Vec2 b, float k) {
    return a + (b - a) * k;
}

}  // namespace

void Tweens::worldX(Node node, float x, float seconds) {
    startSlide(node, Axis::WorldX, {x, 0.f}, seconds);
}
void Tweens::localX(Node node, float x, float seconds) {
    startSlide(node, Axis::LocalX, {x, 0.f}, seconds);
}
void Tweens::localY(Node node, float y, float seconds) {
    startSlide(node, Axis::LocalY, {0.f, y}, seconds);
}
void Tweens::local(Node node, Vec2 position, float seconds) {
    startSlide(node, Axis::Local, position, seconds);
}

void Tweens::startSlide(Node node, Axis axis, Vec2 to, float seconds) {
    if (!node) return;
    // One slide per node, whatever its axis: localY() during a localX() stops the x movement where
    // it stands. Use local() to move both.
    std::erase_if(slides_, [&](const Slide& s) { return s.node == node; });
    Vec2 from = axis == Axis::WorldX ? node.worldPosition() : node.localPosition();
    Slide s{node, axis, from, to, seconds};
    // Zero or negative durations jump to the end and are never queued, which keeps step() from
    // dividing by zero.
    if (seconds <= 0.f) {
        apply(s, 1.f);
        return;
    }
    slides_.push_back(s);
}

void Tweens::fadeImage(Node node, float alpha, float seconds, Clock clock) {
    startFade(node, Element::Image, alpha, seconds, clock);
}
void Tweens::fadeText(Node node, float alpha, float seconds, Clock clock) {
    startFade(node, Element::Text, alpha, seconds, clock);
}

void Tweens::startFade(Node node, Element element, float alpha, float seconds, Clock clock) {
    if (!node) return;
    if (element == Element::Image ? !node.image() : !node.text()) return;
    // Image and text fades of one node are separate and can run together.
    std::erase_if(fades_, [&](const Fade& f) { return f.node == node && f.element == element; });
    float from = element == Element::Image ? node.image()->alpha : node.text()->alpha;
    Fade f{node, element, from, alpha, seconds, clock};
    if (seconds <= 0.f) {
        apply(f, 1.f);
        return;
    }
    fades_.push_back(f);
}

void Tweens::apply(const Slide& s, float k) {
    Node n = s.node;
    float e = easeOutQuad(k);
    switch (s.axis) {
        case Axis::WorldX: {
            // The other coordinate is read afresh on each step, so changes made to it elsewhere
            // during the slide survive.
            Vec2 w = n.worldPosition();
            n.setWorldPosition({s.from.x + (s.to.x - s.from.x) * e, w.y});
            break;
        }
        case Axis::LocalX: {
            Vec2 l = n.localPosition();
            n.setLocalPosition({s.from.x + (s.to.x - s.from.x) * e, l.y});
            break;
        }
        case Axis::LocalY: {
            Vec2 l = n.localPosition();
            n.setLocalPosition({l.x, s.from.y + (s.to.y - s.from.y) * e});
            break;
        }
        case Axis::Local:
            n.setLocalPosition(lerp(s.from, s.to, e));
            break;
    }
}

void Tweens::apply(const Fade& f, float k) {
    // Fades are linear: an eased alpha reads as a pop.
    float a = f.from + (f.to - f.from) * k;
    if (f.element == Element::Image) {
        // The element is looked up again because it may have gone since the fade started.
        if (ImageElement* img = f.node.image()) img->alpha = a;
    } else if (TextElement* t = f.node.text()) {
        t->alpha = a;
    }
}

void Tweens::step(float dt, float unscaledDt) {
    // Dead nodes go first, since apply() would write through them.
    std::erase_if(slides_, [](const Slide& s) { return !s.node; });
    for (Slide& s : slides_) {
        s.elapsed += dt;
        // The cap makes an overshooting step land exactly on the target: 0.35 of 0.3 seconds gives
        // k = 1, and the slide is then erased below.
        apply(s, std::min(1.f, s.elapsed / s.duration));
    }
    std::erase_if(slides_, [](const Slide& s) { return s.elapsed >= s.duration; });

    std::erase_if(fades_, [](const Fade& f) { return !f.node; });
    for (Fade& f : fades_) {
        // Slides advance by dt alone, while a fade picks its clock.
        f.elapsed += f.clock == Clock::Game ? dt : unscaledDt;
        apply(f, std::min(1.f, f.elapsed / f.duration));
    }
    std::erase_if(fades_, [](const Fade& f) { return f.elapsed >= f.duration; });
}

void Tweens::forget(ObjectId id) {
    std::erase_if(slides_, [id](const Slide& s) { return s.node.id() == id; });
    std::erase_if(fades_, [id](const Fade& f) { return f.node.id() == id; });
}

bool Tweens::slideRunning(Node node) const {
    return std::any_of(slides_.begin(), slides_.end(),
                       [&](const Slide& s) { return s.node == node; });
}

}  // namespace platform
