/*
 * Decides where the window opens, and remembers its place between runs. The free functions do the
 * arithmetic and the file; WindowPlacement applies them to a live window. open comes first and
 * sets the state the rest share. fitFrame and placeOutOfFullScreen are then meant to be called
 * repeatedly as events arrive, each until it has settled, and noteWindowed records nothing before
 * that. keep writes whatever was last noted.
 */
#include "app/window/Placement.h"

#include <SDL.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <system_error>

namespace surati::window {

namespace {
// Below this a window shows letters too small to read.
constexpr int kMinWidth = 180;
constexpr int kMinHeight = 320;
}  // namespace

Rect largestPortrait(const Rect& usable, int frameTop, int frameBottom) {
    // The height is bound by the room left between the frame's parts or by the width, whichever is
    // less. On 1920 x 1080 without a frame the width would allow 3413, so h is 1080, w is 607 and
    // x is 656.
    const int room = std::max(0, usable.h - frameTop - frameBottom);
    const int h = std::min(room, usable.w * 16 / 9);
    const int w = h * 9 / 16;
    return {usable.x + (usable.w - w) / 2, usable.y + frameTop + (room - h) / 2, w, h};
}

std::optional<Placement> fitRemembered(const Placement& saved, const std::vector<Rect>& usable) {
    const Rect& r = saved.windowed;
    if (r.w < kMinWidth || r.h < kMinHeight) return std::nullopt;
    const int cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    for (const Rect& u : usable) {
        // Right and bottom edges are outside, so a centre on the border of two adjoining displays
        // belongs to just one.
        if (cx < u.x || cx >= u.x + u.w || cy < u.y || cy >= u.y + u.h) continue;
        Placement fitted = saved;
        Rect& f = fitted.windowed;
        // The size is cut first, so the upper bound of each clamp cannot fall below its lower one.
        // A 400 x 700 window at 1700, 100 on a 1920 x 1080 display has its centre at x 1900; it
        // keeps its size and moves left to x 1520.
        f.w = std::min(r.w, u.w);
        f.h = std::min(r.h, u.h);
        f.x = std::clamp(r.x, u.x, u.x + u.w - f.w);
        f.y = std::clamp(r.y, u.y, u.y + u.h - f.h);
        return fitted;
    }
    return std::nullopt;
}

std::optional<Placement> loadPlacement(const std::filesystem::path& file) {
    std::ifstream in(file);
    Placement p;
    int full = 0;
    if (!(in >> p.windowed.x >> p.windowed.y >> p.windowed.w >> p.windowed.h >> full))
        return std::nullopt;
    if (full != 0 && full != 1) return std::nullopt;
    p.fullScreen = full == 1;
    return p;
}

bool savePlacement(const std::filesystem::path& file, const Placement& placement) {
    // Written beside the real file and renamed over it, so a failed write leaves the old placement
    // as it was. The inner block closes the stream before the rename.
    std::filesystem::path tmp = file;
    tmp += ".new";
    {
        std::ofstream out(tmp, std::ios::trunc);
        const Rect& r = placement.windowed;
        out << r.x << ' ' << r.y << ' ' << r.w << ' ' << r.h << ' '
            << (placement.fullScreen ? 1 : 0) << '\n';
        // Pushes the buffered text out now, so that a full disk shows in the stream's state before
        // the test.
        out.flush();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (!ec) return true;
    std::filesystem::remove(tmp, ec);
    return false;
}

namespace {

// Each display's usable area (without the desktop's panels).
std::vector<Rect> usableDisplays() {
    std::vector<Rect> all;
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect r;
        // The whole display stands in when its usable area is not known; one that gives neither is
        // left out.
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 || SDL_GetDisplayBounds(i, &r) == 0)
            all.push_back({r.x, r.y, r.w, r.h});
    }
    return all;
}

}  // namespace

Rect WindowPlacement::open(const std::filesystem::path& file) {
    file_ = file;
    const std::vector<Rect> displays = usableDisplays();
    if (std::optional<Placement> saved = loadPlacement(file_)) {
        if (std::optional<Placement> fitted = fitRemembered(*saved, displays)) {
            placement_ = *fitted;
            remembered_ = true;
            // Opening in full screen leaves the windowed place still to be applied, which
            // placeOutOfFullScreen does later.
            unplaced_ = placement_.fullScreen;
            return placement_.windowed;
        }
    }
    placement_.windowed =
        largestPortrait(displays.empty() ? Rect{0, 0, 540, 960} : displays.front());
    return placement_.windowed;
}

// The window is fitted again to each display's usable area less the frame's sides.
void WindowPlacement::fitFrame(SDL_Window* window) {
    // A failed query is tried again on the next nine calls at most; the tenth failure goes on with
    // borders of zero and leaves the window as it is.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (framed_) return;
    // Without a window manager there is no frame to wait for.
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0 &&
        ++unframedEvents_ < 10)
        return;
    // Set before the returns below, so the fitting is done once and noteWindowed may start
    // recording.
    framed_ = true;
    if (placement_.fullScreen || top + left + bottom + right == 0) return;
    std::vector<Rect> inside;
    // SDL places and sizes the inside of a window, so the borders are taken off the display
    // instead. A 30 pixel title bar on 1920 x 1080 leaves 1050 rows, and a new window becomes 590
    // x 1050.
    for (Rect u : usableDisplays())
        inside.push_back({u.x + left, u.y + top, u.w - left - right, u.h - top - bottom});
    if (inside.empty()) return;
    // Where it was asked to open, not where the desktop put it: placing the
    // frame may have moved it by the frame's width.
    std::optional<Placement> fitted = fitRemembered(placement_, inside);
    const Rect r = remembered_ && fitted ? fitted->windowed : largestPortrait(inside.front());
    Rect now;
    SDL_GetWindowPosition(window, &now.x, &now.y);
    SDL_GetWindowSize(window, &now.w, &now.h);
    placement_.windowed = r;
    if (r == now) return;
    SDL_SetWindowSize(window, r.w, r.h);
    SDL_SetWindowPosition(window, r.x, r.y);
}

void WindowPlacement::placeOutOfFullScreen(SDL_Window* window) {
    // Waits while the window is still in full screen; those calls do not count towards the ten.
    if (!unplaced_ || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN)) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0 ||
        top + left + bottom + right == 0) {
        // Without a window manager there is no frame to wait for.
        if (++unplacedEvents_ >= 10) unplaced_ = false;
        return;
    }
    unplaced_ = false;
    const Rect r = placement_.windowed;
    Rect now;
    SDL_GetWindowPosition(window, &now.x, &now.y);
    SDL_GetWindowSize(window, &now.w, &now.h);
    if (r == now) return;
    SDL_SetWindowSize(window, r.w, r.h);
    SDL_SetWindowPosition(window, r.x, r.y);
}

void WindowPlacement::noteWindowed(SDL_Window* window) {
    // Until then the desktop may still be moving it into its frame.
    if (!framed_ || unplaced_) return;
    // The size of a full or maximised window is not noted, so the last ordinary one is kept to
    // return to.
    if (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) return;
    Rect& r = placement_.windowed;
    SDL_GetWindowPosition(window, &r.x, &r.y);
    SDL_GetWindowSize(window, &r.w, &r.h);
}

void WindowPlacement::toggleFullScreen(SDL_Window* window) {
    const bool full = !(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
    // Noted before the switch, as noteWindowed refuses a window already in full screen. The flag
    // follows only if SDL made the change.
    if (full) noteWindowed(window);
    if (SDL_SetWindowFullscreen(window, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        placement_.fullScreen = full;
}

void WindowPlacement::keep() const {
    savePlacement(file_, placement_);
}

}  // namespace surati::window
