#pragma once

namespace platform {

struct Vec2 {
    float x = 0.f;
    float y = 0.f;

    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float k) { return {a.x * k, a.y * k}; }
    friend bool operator==(Vec2 a, Vec2 b) = default;
};

struct Color {
    float r = 1.f;
    float g = 1.f;
    float b = 1.f;
    float a = 1.f;

    static constexpr Color bytes(int r, int g, int b, int a = 255) {
        return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    }
    friend bool operator==(Color, Color) = default;
};

// An axis-aligned rectangle in world units (y up).
struct Rect {
    float left = 0.f;
    float bottom = 0.f;
    float width = 0.f;
    float height = 0.f;

    Vec2 center() const { return {left + width / 2.f, bottom + height / 2.f}; }
    Vec2 size() const { return {width, height}; }
    // Half-open, so two touching rectangles never both contain a point.
    bool contains(Vec2 p) const {
        return p.x >= left && p.x < left + width && p.y >= bottom && p.y < bottom + height;
    }
};

// The portrait canvas every scene position is given in; origin at its centre.
inline constexpr float kCanvasWidth = 1080.f;
inline constexpr float kCanvasHeight = 1920.f;
// Where a screen or panel out of sight rests, this far to the left or the
// right of the canvas's centre.
inline constexpr float kOffScreen = 1300.f;

inline bool onCanvas(Vec2 p) {
    return p.x >= -kCanvasWidth / 2 && p.x <= kCanvasWidth / 2 && p.y >= -kCanvasHeight / 2 &&
           p.y <= kCanvasHeight / 2;
}

}  // namespace platform
