#pragma once

#include <functional>
#include <iosfwd>
#include <memory>

namespace surati {
class Program;
struct Options;
}  // namespace surati

namespace surati::window {

// SDL's video on a display a player can see, closed (SDL_Quit) with it.
class Video {
  public:
    Video() = default;
    ~Video();
    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;
};

// Null after saying on `err`, in one line, that there is no display.
std::unique_ptr<Video> openVideo(std::ostream& err);

// Plays the game in a window on `video` until it is closed or the game quits.
// The game is started by `start` while the window opens, on another thread;
// a null game closes the window. Returns the exit status: 0, or 1 when a font
// is missing, the window cannot open (said in one line on `err`) or there is
// no game.
int runGameWindow(const Options& options, const std::function<Program*()>& start,
                  std::unique_ptr<Video> video, std::ostream& err);

}  // namespace surati::window
