#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Ads.h"
#include "platform/Audio.h"
#include "platform/Device.h"
#include "platform/Input.h"
#include "platform/Pictures.h"
#include "platform/Prefs.h"
#include "platform/Scene.h"
#include "platform/Sequence.h"
#include "platform/Tweens.h"

namespace platform {

// What the engine is given by the program (or a test). The engine does not
// own them; they outlive it.
struct Services {
    Prefs& prefs;
    Audio& audio;
    Device& device;
    Pictures& pictures;
    FirstAdService* firstAds = nullptr;
    SecondAdService* secondAds = nullptr;
};

// The scene, its services and the frame loop.
class Engine {
  public:
    explicit Engine(Services services);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Scene& scene() { return scene_; }
    Tweens& tweens() { return tweens_; }
    Scheduler& scheduler() { return scheduler_; }
    Input& input() { return input_; }
    Prefs& prefs() { return services_.prefs; }
    Audio& audio() { return services_.audio; }
    Device& device() { return services_.device; }
    Pictures& pictures() { return services_.pictures; }
    FirstAdService* firstAds() { return services_.firstAds; }
    SecondAdService* secondAds() { return services_.secondAds; }

    double time() const { return time_; }  // game time, seconds
    long frameCount() const { return frames_; }

    // Takes a sequence that has just run its first step, bound to `owner`.
    void startSequence(Node owner, Sequence sequence);
    // Gives an image the picture resource, or no picture when it is missing.
    void setPicture(Node node, std::string_view resource);

    // While paused (an advert covers the screen) frames pass no game time and
    // the game takes no input.
    void setPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }

    // Runs one frame of `dt` seconds.
    void frame(float dt);

    // Called at the start of every frame, paused or not: where results that
    // services produced elsewhere are handed to the game.
    std::function<void()> onServices;
    // The drawing step.
    std::function<void()> onDraw;

    // Anything that changes the picture by itself: slides, fades, timed
    // sequences, a playing animation, a component's look on its way, a pause
    // (an advert on screen). The front end may sleep when not.
    bool moving() const;

    // Clips a look asks for (a fanfare laid over the game), heard beside the
    // game's own sounds but never among them.
    void lookSound(std::string name) { lookSounds_.push_back(std::move(name)); }
    std::vector<std::string> takeLookSounds() { return std::exchange(lookSounds_, {}); }

  private:
    void dispatchButtons();
    void animate(float dt);

    Services services_;
    Scene scene_;
    Tweens tweens_;
    Scheduler scheduler_;
    Input input_;
    Node pressTarget_;
    std::vector<Node> animated_;
    std::vector<std::string> lookSounds_;
    double time_ = 0.0;
    long frames_ = 0;
    bool paused_ = false;
};

}  // namespace platform
