#pragma once

#include "platform/Scene.h"
#include "platform/SimulatedAds.h"

namespace surati::front {

// What every front end draws over the game while a simulated advert covers
// the screen: a full-screen card that counts down and then ends the advert as
// watched; its close button (or the back key) ends it early. (The banner is
// the network's own object in the scene, dressed by dressBanner, Banner.h.)
class AdOverlay {
  public:
    AdOverlay();

    // Brings the overlay up to date; `dt` is real seconds since the last call.
    // Ends the advert on the card once its time is up.
    void update(platform::SimulatedAdNetwork& ads, float dt);
    // A pointer release at a canvas point while the card is up; true when the
    // card took it (every release does while the card covers the screen).
    bool release(platform::SimulatedAdNetwork& ads, platform::Vec2 p);
    // The back key while the card is up: the advert is closed early.
    bool back(platform::SimulatedAdNetwork& ads);

    bool cardUp() const { return card_.shown(); }
    const platform::Scene& scene() const { return scene_; }

    // Seconds an advert stays on the card before it counts as watched.
    static constexpr float kVideoSeconds = 5.f;
    static constexpr float kInterstitialSeconds = 3.f;

  private:
    platform::Scene scene_;
    platform::Node card_;
    platform::Node kind_;
    platform::Node count_;
    platform::Node close_;
    platform::AdShowing showing_ = platform::AdShowing::None;
    float left_ = 0.f;
};

}  // namespace surati::front
