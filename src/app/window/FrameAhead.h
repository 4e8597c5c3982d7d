#pragma once

#include <SDL.h>

#include <memory>

#include "app/window/Fonts.h"
#include "app/window/PictureDecoder.h"
#include "app/window/Renderer.h"
#include "platform/FrameList.h"
#include "platform/Pictures.h"

namespace surati::window {

// The first frame, drawn in memory on the thread that starts the game while
// the window's renderer is still being made, and shown as one picture. A
// software rasteriser compiles code for the first textured draws it sees and
// takes its time over many new textures; one picture costs it little.
class FrameAhead {
  public:
    // The frame at `w` x `h` pixels; null when it cannot be drawn, and the
    // window then draws it itself.
    static std::unique_ptr<FrameAhead> draw(const platform::FrameList& frame,
                                            const platform::Viewport& v, int w, int h,
                                            const platform::Pictures& pictures, Fonts& fonts,
                                            PictureDecoder* early);

    // Puts it on `sdl`'s target, to be presented; false when that target is
    // no longer its size.
    bool show(SDL_Renderer* sdl) const;
    // What it was drawn from, for the window's renderer to draw it again.
    MadeSurfaces handOn() { return std::move(made_); }

  private:
    SurfacePtr image_;
    MadeSurfaces made_;
};

}  // namespace surati::window
