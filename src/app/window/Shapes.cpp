#include "app/window/Shapes.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace surati::window {

namespace {

// Signed distance to a box of half size (hx, hy) with corner radius r, centred at 0.
float roundBox(float x, float y, float hx, float hy, float r) {
    float qx = std::abs(x) - hx + r, qy = std::abs(y) - hy + r;
    float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

// Grey level (0..1) of a point, or a negative value outside the shape.
using Shader = std::function<float(float x, float y)>;

SDL_Surface* paint(int w, int h, const Shader& shade) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    constexpr int kSub = 3;  // 3 x 3 samples a pixel smooth the edges
    auto* px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float cover = 0.f, grey = 0.f;
            for (int sy = 0; sy < kSub; ++sy) {
                for (int sx = 0; sx < kSub; ++sx) {
                    float v = shade(static_cast<float>(x) + (sx + 0.5f) / kSub,
                                    static_cast<float>(y) + (sy + 0.5f) / kSub);
                    if (v >= 0.f) {
                        cover += 1.f;
                        grey += v;
                    }
                }
            }
            Uint32 a = static_cast<Uint32>(std::lround(cover / (kSub * kSub) * 255.f));
            Uint32 g = cover > 0.f ? static_cast<Uint32>(std::lround(grey / cover * 255.f)) : 255u;
            px[static_cast<std::size_t>(y) * static_cast<std::size_t>(s->pitch / 4) +
               static_cast<std::size_t>(x)] = (a << 24) | (g << 16) | (g << 8) | g;
        }
    }
    return s;
}

// A raised plate: lit face, a darker lip along the bottom edge.
Shader plate(float w, float h, float radius, float lip, float inset = 0.f) {
    return [=](float x, float y) {
        float cx = x - w / 2.f, cy = y - h / 2.f;
        float d = roundBox(cx, cy, w / 2.f - inset, h / 2.f - inset, radius);
        if (d > 0.f) return -1.f;
        // The face is the plate moved up by the lip; below it the lip shows.
        float face =
            roundBox(cx, cy + lip / 2.f, w / 2.f - inset, h / 2.f - inset - lip / 2.f, radius);
        if (face > 0.f) return 0.62f;
        float top = (y - inset) / std::max(1.f, h - 2.f * inset);  // 0 at the top
        return 1.f - 0.1f * top;
    };
}

// A flat plate with a lighter rim.
Shader framed(float w, float h, float radius, float rim, float fill) {
    return [=](float x, float y) {
        float d = roundBox(x - w / 2.f, y - h / 2.f, w / 2.f, h / 2.f, radius);
        if (d > 0.f) return -1.f;
        return d > -rim ? 1.f : fill;
    };
}

// A cover cell fills its square to the edge, so nothing of the picture shows
// between cells; a lit top-left rim and a shaded bottom-right one part them.
Shader cell(float w, float h, float rim) {
    return [=](float x, float y) {
        if (x < rim || y < rim) return 1.f;
        if (x > w - rim || y > h - rim) return 0.7f;
        return 0.92f - 0.06f * (y / h);
    };
}

float cross(float ax, float ay, float bx, float by, float px, float py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Inside a convex polygon given clockwise on screen (y down).
bool inConvex(const float (*pts)[2], int n, float x, float y) {
    for (int i = 0; i < n; ++i) {
        const float* a = pts[i];
        const float* b = pts[(i + 1) % n];
        if (cross(a[0], a[1], b[0], b[1], x, y) < 0.f) return false;
    }
    return true;
}

Shader diamond(float w, float h) {
    // A cut gem: a flat table on top, the pavilion coming to a point.
    return [=](float x, float y) {
        float u = x / w, v = y / h;
        const float crown[4][2] = {{0.28f, 0.12f}, {0.72f, 0.12f}, {0.96f, 0.38f}, {0.04f, 0.38f}};
        const float pavilion[3][2] = {{0.96f, 0.38f}, {0.5f, 0.92f}, {0.04f, 0.38f}};
        if (inConvex(crown, 4, u, v)) return u < 0.5f ? 1.f : 0.9f;
        if (inConvex(pavilion, 3, u, v)) return u < 0.5f ? 0.8f : 0.66f;
        return -1.f;
    };
}

Shader eye(float w, float h) {
    return [=](float x, float y) {
        float u = (x - w / 2.f) / (w / 2.f), v = (y - h / 2.f) / (h / 2.f);
        // Almond: inside two circles through the corners; drawn as an outline.
        auto almond = [](float a, float b, float grow) {
            float r = 1.25f + grow, c = r - 0.62f - grow;
            return a * a + (b - c) * (b - c) <= r * r && a * a + (b + c) * (b + c) <= r * r;
        };
        bool outer = almond(u, v, 0.f), inner = almond(u, v, -0.16f);
        bool pupil = u * u + v * v <= 0.3f * 0.3f;
        return (outer && !inner) || pupil ? 1.f : -1.f;
    };
}

Shader speaker(float w, float h, bool on) {
    return [=](float x, float y) {
        float u = x / w, v = y / h;
        const float box[4][2] = {{0.12f, 0.38f}, {0.3f, 0.38f}, {0.3f, 0.62f}, {0.12f, 0.62f}};
        const float cone[4][2] = {{0.3f, 0.38f}, {0.52f, 0.16f}, {0.52f, 0.84f}, {0.3f, 0.62f}};
        if (inConvex(box, 4, u, v) || inConvex(cone, 4, u, v)) return 1.f;
        float du = u - 0.52f, dv = v - 0.5f;
        if (on) {
            float r = std::sqrt(du * du + dv * dv);
            bool front = du > 0.f && std::abs(dv) < du * 1.1f;
            if (front && ((r > 0.16f && r < 0.23f) || (r > 0.3f && r < 0.37f))) return 1.f;
        } else {
            float a = u - 0.75f, b = v - 0.5f;
            bool inBox = std::abs(a) < 0.15f && std::abs(b) < 0.15f;
            if (inBox && (std::abs(a - b) < 0.05f || std::abs(a + b) < 0.05f)) return 1.f;
        }
        return -1.f;
    };
}

}  // namespace

SDL_Surface* drawShape(std::string_view picture, int w, int h, float unit) {
    if (w < 1 || h < 1) return nullptr;
    float fw = static_cast<float>(w), fh = static_cast<float>(h);
    float shortSide = std::min(fw, fh);
    if (picture == "ui/diamond") return paint(w, h, diamond(fw, fh));
    if (picture == "ui/eye") return paint(w, h, eye(fw, fh));
    if (picture == "ui/sound-on") return paint(w, h, speaker(fw, fh, true));
    if (picture == "ui/sound-off") return paint(w, h, speaker(fw, fh, false));
    if (picture == "ui/panel")
        return paint(w, h,
                     framed(fw, fh, std::min(56.f * unit, shortSide / 2.f), 8.f * unit, 0.9f));
    if (picture == "ui/frame")
        return paint(w, h,
                     framed(fw, fh, std::min(40.f * unit, shortSide / 2.f), 10.f * unit, 0.92f));
    if (picture == "ui/banner") {
        // Only the top corners are round: the banner rises from the bottom edge.
        float r = std::min(64.f * unit, shortSide / 2.f);
        return paint(w, h, framed(fw, fh + 2.f * r, r, 8.f * unit, 0.92f));
    }
    if (picture == "ui/slot")
        return paint(w, h, framed(fw, fh, shortSide * 0.2f, 3.f * unit, 0.94f));
    if (picture == "ui/cell") return paint(w, h, cell(fw, fh, 3.f * unit));
    if (picture == "ui/ribbon") return paint(w, h, plate(fw, fh, shortSide / 2.f, 10.f * unit));
    // Buttons, tiles and any other plate.
    float radius = std::min(shortSide * 0.26f, 40.f * unit);
    return paint(w, h, plate(fw, fh, radius, std::min(10.f * unit, fh * 0.08f)));
}

}  // namespace surati::window
