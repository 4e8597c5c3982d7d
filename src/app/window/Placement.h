#pragma once

#include <filesystem>
#include <optional>
#include <vector>

struct SDL_Window;

namespace surati::window {

// Where the window opens, in the desktop's screen coordinates. Knows nothing
// of SDL: the window reads the displays and hands them in.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
};

// The window as the player left it: its place and size out of full screen,
// and whether it was in full screen.
struct Placement {
    Rect windowed;
    bool fullScreen = false;
};

// The largest 9:16 window inside a display's usable area (its panels left
// out) less the window's own frame, centred there.
Rect largestPortrait(const Rect& usable, int frameTop = 0, int frameBottom = 0);

// The remembered placement, shrunk to fit and moved onto the display whose
// usable area holds its centre; nothing when it lies on no display now, or
// is too small to play in.
std::optional<Placement> fitRemembered(const Placement& saved, const std::vector<Rect>& usable);

// The placement kept in `file` ("x y w h" and 0 or 1 for full screen); nothing
// when there is none or it cannot be read as one.
std::optional<Placement> loadPlacement(const std::filesystem::path& file);
// Keeps it, whole or not at all; false when the file cannot be written.
bool savePlacement(const std::filesystem::path& file, const Placement& placement);

// The window's placement through a run: where it opens, fitted again once the
// desktop has framed it, noted as the player moves it, and kept in `file`
// for the next start. The one part here that asks SDL for the displays.
class WindowPlacement {
  public:
    // The remembered place and size, fitted to the displays there are now;
    // the first time, the largest 9:16 window on the first display.
    Rect open(const std::filesystem::path& file);
    bool fullScreen() const { return placement_.fullScreen; }
    // Once the desktop has framed the window (its first events), the frame
    // must fit on the display too.
    void fitFrame(SDL_Window* window);
    // Out of a full screen the window started in, the desktop puts the frame
    // where the inside should be, so the inside lands a title bar lower: once
    // the frame is back, the inside goes where the player left it.
    void placeOutOfFullScreen(SDL_Window* window);
    // The place and size out of full screen, which the next start takes again.
    void noteWindowed(SDL_Window* window);
    void toggleFullScreen(SDL_Window* window);
    // A folder that cannot be written loses only this.
    void keep() const;

  private:
    std::filesystem::path file_;
    Placement placement_;
    bool remembered_ = false;
    bool framed_ = false;  // the desktop's frame was measured
    int unframedEvents_ = 0;
    // Started in full screen: the desktop has never framed the window where it was left.
    bool unplaced_ = false;
    int unplacedEvents_ = 0;
};

}  // namespace surati::window
