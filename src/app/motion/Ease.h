#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Scene.h"

// The curves and blends every effect draws with.
namespace surati::motion {

inline constexpr double kTurn = 2 * std::numbers::pi;

inline double easeOut(double k) {
    return 1 - (1 - k) * (1 - k) * (1 - k);
}

inline double easeInOut(double k) {
    return k < 0.5 ? 4 * k * k * k : 1 - std::pow(-2 * k + 2, 3) / 2;
}

// Ease out past the end by about a tenth, then back.
inline double overshoot(double k) {
    const double c = 1.7, u = k - 1;
    return 1 + (c + 1) * u * u * u + c * u * u;
}

inline double clamp01(double k) {
    return std::clamp(k, 0.0, 1.0);
}

inline double smooth(double from, double to, double k) {
    const double u = clamp01((k - from) / (to - from));
    return u * u * (3 - 2 * u);
}

// Up and back down over k in [0, 1].
inline double hump(double k) {
    return std::sin(k * std::numbers::pi);
}

inline float lerp(float a, float b, double k) {
    return a + (b - a) * static_cast<float>(k);
}

inline platform::Vec2 lerp(platform::Vec2 a, platform::Vec2 b, double k) {
    return {lerp(a.x, b.x, k), lerp(a.y, b.y, k)};
}

inline platform::Color mix(platform::Color a, platform::Color b, double k) {
    return {lerp(a.r, b.r, k), lerp(a.g, b.g, k), lerp(a.b, b.b, k), lerp(a.a, b.a, k)};
}

inline platform::Vec2 centre(const platform::Node& n) {
    return n.worldRect().center();
}

}  // namespace surati::motion
