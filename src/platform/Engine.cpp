#include "platform/Engine.h"

namespace platform {

Engine::Engine(Services services) : services_(services), scene_(this) {}

void Engine::startSequence(Node owner, Sequence sequence) {
    scheduler_.start(owner, std::move(sequence), time_);
}

void Engine::setPicture(Node node, std::string_view resource) {
    ImageElement* image = node.image();
    if (!image) return;
    image->picture = pictures().exists(resource) ? std::string(resource) : std::string{};
}

void Engine::dispatchButtons() {
    if (input_.pressed) pressTarget_ = scene_.hitTest(input_.pressPosition);
    if (!input_.released) return;
    // A tap within one frame asks the same of an unchanged scene twice.
    const bool same = input_.pressed && input_.releasePosition == input_.pressPosition;
    Node hit = same ? pressTarget_ : scene_.hitTest(input_.releasePosition);
    Node pressed = pressTarget_;
    pressTarget_ = {};
    // A button fires when pressed and released on it; the hit test already
    // gives whatever is drawn on top.
    if (!hit || !(hit == pressed)) return;
    if (ButtonElement* b = hit.button(); b && b->action) {
        auto action = b->action;  // the action may replace the button
        action();
    }
}

void Engine::animate(float dt) {
    // A copy: a look may change the tree.
    scene_.animatedInto(animated_);
    for (const Node& n : animated_) {
        AnimatorElement* a = n.animator();
        if (!a || !a->enabled || a->states.empty()) continue;
        a->time += dt;
        const AnimState& s = a->states[a->current];
        if (a->time >= s.length && !s.next.empty()) {
            for (std::size_t i = 0; i < a->states.size(); ++i) {
                if (a->states[i].name == s.next) {
                    a->current = i;
                    a->time = 0.f;
                    break;
                }
            }
        }
        if (a->look) {
            auto look = a->look;
            look(n, a->states[a->current], a->time);
        }
    }
}

// The frame in its fixed order; docs/architecture.md lists the same steps.
void Engine::frame(float dt) {
    // Each step below that can change progress (a service's result, the
    // input, one component's start or update, one resumption of a sequence)
    // is one step of the store: its writes land together before it returns.
    Prefs* steps = &prefs();
    ++frames_;
    // 1. Services hand over what they produced elsewhere; while paused the frame stops here.
    if (onServices) {
        PrefsStep step(steps);
        onServices();
    }
    if (paused_) {
        input_.clearEvents();
        if (onDraw) onDraw();
        return;
    }
    time_ += dt;

    // 2. Input: buttons take the pointer first.
    {
        PrefsStep step(steps);
        dispatchButtons();
    }
    // 3. Components created since the last frame start, in creation order.
    scene_.startPending(steps);
    // 4. Every component's per-frame call, in creation order.
    scene_.updateComponents(steps);
    // 5. Sequences whose waits are due.
    scheduler_.resumeDue(time_, steps);
    // 6. Slides, fades and animations.
    tweens_.step(dt, dt);
    animate(dt);
    // 7. Grids place their children.
    scene_.layout();
    // 8. Looks: what is drawn follows the frame's final state.
    scene_.lookComponents();
    // 9. Drawing.
    if (onDraw) onDraw();
    // 10. Sequences waiting for the end of the frame.
    scheduler_.resumeEndOfFrame(time_, steps);
    // 11. Objects destroyed during the frame go, with their tweens and sequences.
    scene_.flush([this](ObjectId id) {
        tweens_.forget(id);
        scheduler_.forget(id);
    });
    input_.clearEvents();
}

bool Engine::moving() const {
    if (paused_ || tweens_.running() || scheduler_.running() > 0 || scene_.componentMoving())
        return true;
    for (const Node& n : scene_.drawOrder()) {
        const AnimatorElement* a = n.animator();
        if (!a || !a->enabled || a->states.empty() || !n.visible()) continue;
        const AnimState& s = a->states[a->current];
        if (!s.next.empty() || a->time < s.length) return true;
    }
    return false;
}

}  // namespace platform
