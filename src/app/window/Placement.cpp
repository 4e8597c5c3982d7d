/*
 * Works out where the window goes, in whole pixels, and stores that as one line of text. A
 * remembered placement has to pass two checks, its format in loadPlacement and the present
 * displays in fitRemembered; an empty result from either leaves the choice to the caller.
 */
#include "app/window/Placement.h"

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

// A usable area of 1920x1080 with a 30 pixel top frame leaves 1050 rows: the height is 1050, the
// width 590, and the window lands at x 665, y 30.
Rect largestPortrait(const Rect& usable, int frameTop, int frameBottom) {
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
        if (cx < u.x || cx >= u.x + u.w || cy < u.y || cy >= u.y + u.h) continue;
        Placement fitted = saved;
        Rect& f = fitted.windowed;
        f.w = std::min(r.w, u.w);
        f.h = std::min(r.h, u.h);
        // The size is cut down first, so the upper bound never falls below the lower one, as
        // std::clamp requires. A window 800 wide at x 1500 on a 1920 wide display moves to 1120.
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
    std::filesystem::path tmp = file;
    tmp += ".new";
    {
        std::ofstream out(tmp, std::ios::trunc);
        const Rect& r = placement.windowed;
        out << r.x << ' ' << r.y << ' ' << r.w << ' ' << r.h << ' '
            << (placement.fullScreen ? 1 : 0) << '\n';
        // Buffered text may fail only when it reaches the disk, so it is flushed before the stream
        // is checked.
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

}  // namespace surati::window
