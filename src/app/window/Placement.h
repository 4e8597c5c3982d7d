#pragma once

#include <filesystem>
#include <optional>
#include <vector>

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

}  // namespace surati::window
