#pragma once

#include <SDL.h>

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/window/Fonts.h"
#include "platform/Engine.h"
#include "platform/FrameList.h"

namespace surati::window {

// Draws the scene off screen, as the window would show it, at the canvas's
// own size (1080 x 1920). Needs no display.
class Screenshot {
  public:
    // Null after saying on `err` why (a missing font).
    static std::unique_ptr<Screenshot> create(std::ostream& err);

    // The scene, and over it `overlay` when given, as a picture; null when it
    // cannot be made. The caller frees it.
    // `width` x `height`: the shape of another screen, the canvas fitted in it.
    SDL_Surface* render(platform::Engine& engine, const platform::Scene* overlay = nullptr,
                        int width = static_cast<int>(platform::kCanvasWidth),
                        int height = static_cast<int>(platform::kCanvasHeight));
    // The frame list of that picture, at `unit` pixels per canvas unit, for a
    // screen of the canvas's shape unless told otherwise (screenBox).
    platform::FrameList frame(platform::Engine& engine, const platform::Scene* overlay = nullptr,
                              float unit = 1.f, std::optional<platform::Box> screen = {});
    // Writes it as a PNG; returns an error message, or "".
    std::string save(platform::Engine& engine, const std::filesystem::path& file,
                     const platform::Scene* overlay = nullptr);
    // Writes `frame`, made for a screen of the canvas's own size at unit 1, as a PNG.
    std::string save(const platform::FrameList& frame, const platform::Pictures& pictures,
                     const std::filesystem::path& file);

    Fonts& fonts() { return *fonts_; }

  private:
    std::unique_ptr<Fonts> fonts_;
};

}  // namespace surati::window
