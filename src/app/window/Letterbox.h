#pragma once

#include "platform/Math.h"

// Where the portrait canvas sits in a window, and the way back from a window
// point to a canvas point. Pure arithmetic, so it is tested without a display.
namespace surati::window {

// The pixel rectangle of the drawable (y down) that shows the canvas.
struct Viewport {
    float x = 0.f;
    float y = 0.f;
    float w = 0.f;
    float h = 0.f;
    // Drawable pixels per canvas unit.
    float scale() const { return w / platform::kCanvasWidth; }
};

// The largest canvas-shaped rectangle centred in a drawable of w x h pixels;
// the rest are letterbox bars.
inline Viewport fitCanvas(float w, float h) {
    if (w <= 0.f || h <= 0.f) return {};
    float s = w / platform::kCanvasWidth;
    if (platform::kCanvasHeight * s > h) s = h / platform::kCanvasHeight;
    float vw = platform::kCanvasWidth * s, vh = platform::kCanvasHeight * s;
    return {(w - vw) / 2.f, (h - vh) / 2.f, vw, vh};
}

// A drawable pixel to a canvas point (origin at the centre, y up). Points in
// the bars come out off the canvas.
inline platform::Vec2 pixelToCanvas(const Viewport& v, float px, float py) {
    if (v.w <= 0.f || v.h <= 0.f) return {platform::kCanvasWidth, platform::kCanvasHeight};
    float s = v.scale();
    return {(px - v.x) / s - platform::kCanvasWidth / 2.f,
            platform::kCanvasHeight / 2.f - (py - v.y) / s};
}

// A window point (the units of mouse events) to a canvas point. On a
// high-density screen the drawable has more pixels than the window has points.
inline platform::Vec2 windowToCanvas(float windowW, float windowH, float drawableW, float drawableH,
                                     float mx, float my) {
    float kx = windowW > 0.f ? drawableW / windowW : 1.f;
    float ky = windowH > 0.f ? drawableH / windowH : 1.f;
    return pixelToCanvas(fitCanvas(drawableW, drawableH), mx * kx, my * ky);
}

// A canvas rectangle to drawable pixels (y down).
inline Viewport canvasToPixels(const Viewport& v, const platform::Rect& r) {
    float s = v.scale();
    return {v.x + (r.left + platform::kCanvasWidth / 2.f) * s,
            v.y + (platform::kCanvasHeight / 2.f - (r.bottom + r.height)) * s, r.width * s,
            r.height * s};
}

}  // namespace surati::window
