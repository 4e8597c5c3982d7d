/*
 * Draws a simulated advert as a card in a scene of its own and turns time, releases and the back
 * key into calls on the ad network. Closing early only tells the network: the card stays up until
 * a later update() finds nothing showing, so update() has to keep running.
 */
#include "app/front/AdOverlay.h"

#include <cmath>
#include <string>

#include "app/Theme.h"

namespace surati::front {

namespace {

platform::Node box(platform::Scene& s, platform::Node parent, std::string_view name,
                   platform::Vec2 at, platform::Vec2 size) {
    platform::Node n = s.create(name, parent);
    n.setLocalPosition(at);
    n.setSize(size);
    return n;
}

platform::Node text(platform::Scene& s, platform::Node parent, std::string_view name,
                    platform::Vec2 at, platform::Vec2 size, std::string_view words, float px,
                    platform::Color color = theme::kText) {
    platform::Node n = box(s, parent, name, at, size);
    platform::TextElement t;
    t.text = std::string(words);
    t.maxSize = px;
    t.color = color;
    n.addText(t);
    return n;
}

}  // namespace

AdOverlay::AdOverlay() {
    platform::Scene& s = scene_;
    card_ = box(s, s.root(), "AdCard", {0.f, 0.f}, {1080.f, 1920.f});
    card_.addImage({{}, theme::kAdCard, 1.f, true});
    text(s, card_, "Title", {0.f, 300.f}, {900.f, 160.f}, "რეკლამა", 110.f, theme::kGold);
    kind_ = text(s, card_, "Kind", {0.f, 130.f}, {900.f, 100.f}, "", 52.f);
    count_ = text(s, card_, "Count", {0.f, -120.f}, {400.f, 260.f}, "", 200.f);
    close_ = box(s, card_, "Close", {420.f, 820.f}, {140.f, 140.f});
    close_.addImage({"ui/button", theme::kButtonDark, 1.f});
    text(s, close_, "Label", {0.f, 0.f}, {110.f, 110.f}, "×", 80.f, theme::kButtonText);
    // Hidden until update() sees an advert, because release() and back() take the card's
    // visibility as their test for one.
    card_.hide();
}

void AdOverlay::update(platform::SimulatedAdNetwork& ads, float dt) {
    platform::AdShowing now = ads.showing();
    // A change reloads the countdown without subtracting `dt`, so time from before the advert is
    // not charged to it.
    if (now != showing_) {
        showing_ = now;
        left_ = now == platform::AdShowing::Interstitial ? kInterstitialSeconds : kVideoSeconds;
        kind_.setText(now == platform::AdShowing::Interstitial ? "" : "ვიდეო");
    } else if (now != platform::AdShowing::None) {
        // A `dt` of 0 holds the countdown, which is how Session keeps a script's advert up.
        left_ -= dt;
        if (left_ <= 0.f) {
            ads.finish();
            left_ = 0.f;
        }
    }
    card_.setShown(now != platform::AdShowing::None);
    // Rounded up: 4.2 left reads "5" and 0.3 reads "1", so "0" means the time has run out.
    count_.setText(now == platform::AdShowing::None
                       ? ""
                       : std::to_string(static_cast<int>(std::ceil(std::max(left_, 0.f)))));
}

bool AdOverlay::release(platform::SimulatedAdNetwork& ads, platform::Vec2 p) {
    if (!card_.shown()) return false;
    // Where the press began is not checked; the release point alone decides.
    if (close_.worldRect().contains(p)) ads.close();
    return true;
}

bool AdOverlay::back(platform::SimulatedAdNetwork& ads) {
    if (!card_.shown()) return false;
    ads.close();
    return true;
}

}  // namespace surati::front
