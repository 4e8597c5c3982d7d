#pragma once

#include <string>
#include <vector>

#include "app/Runner.h"
#include "app/front/Session.h"

namespace surati::front {

// A script's front end: the runner's input goes through a session as a
// player's does, at the runner's fixed frame (Pace::Script), on a host of its
// own. The host plays no sound, so the game's clips stay in the program's
// record for the snapshot, keeps the game's links for the snapshot, and shows
// nothing until a screenshot asks for the picture.
class Scripted final : public Player, private Host {
  public:
    explicit Scripted(Program& program);

    void frame() override;
    void tap(platform::Vec2 canvas) override;
    bool key(std::string_view name) override;
    void back() override;
    std::vector<std::string> takeLinks() override;

    // What the session gives a screen of the canvas's own shape to draw: the
    // game, the advert card, the focus ring and the notice.
    platform::FrameList picture(platform::FrameBuilder& builder);
    Session& session() { return session_; }

  private:
    bool soundReady() const override { return false; }
    void play(const std::string&) override {}
    void open(const std::string& url) override { links_.push_back(url); }
    void quit() override {}
    void show(const platform::FrameList&) override {}

    Session session_;
    std::vector<std::string> links_;
};

}  // namespace surati::front
