#pragma once

#include "platform/Math.h"

namespace platform {

// The input of one frame, in canvas units. The front end fills it before the
// frame; the engine clears the one-frame events after it.
struct Input {
    bool pressed = false;  // the primary pointer went down this frame
    Vec2 pressPosition;
    bool released = false;  // the primary pointer went up this frame
    Vec2 releasePosition;
    bool backHeld = false;  // the back key is down

    void press(Vec2 p) {
        pressed = true;
        pressPosition = p;
    }
    void release(Vec2 p) {
        released = true;
        releasePosition = p;
    }
    void clearEvents() {
        pressed = false;
        released = false;
    }
};

}  // namespace platform
