#pragma once

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <ostream>

#include "platform/FrameList.h"

namespace surati::window {

// Every frame the window presents, written into a folder as it is shown, for
// tests that judge motion on the window's own pixels (SURATI_FILM=FOLDER).
// What no step covers is drawn in a colour no art of the game has, so a gap
// in a frame can be found by its colour.
class Film {
  public:
    static constexpr platform::Color kUncovered = platform::Color::bytes(255, 0, 255);

    // The film the environment asks for, or null; says why when it cannot be made.
    static std::unique_ptr<Film> fromEnvironment(std::ostream& err);

    // The frame as the film draws it: uncovered pixels in their colour.
    platform::FrameList staged(const platform::FrameList& frame) const;
    // The renderer's target, read back before it is presented, as the next
    // numbered PNG, and a line of `frames.txt` with the game's time.
    void take(SDL_Renderer* renderer, double gameTime);

  private:
    explicit Film(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::filesystem::path folder_;
    int taken_ = 0;
    bool failed_ = false;
};

}  // namespace surati::window
