#pragma once

#include "platform/FrameList.h"

// The window's names for the canvas arithmetic the frame list shares with
// every front end.
namespace surati::window {

using platform::canvasToPixels;
using platform::fitCanvas;
using platform::pixelToCanvas;
using platform::Viewport;
using platform::windowToCanvas;

}  // namespace surati::window
