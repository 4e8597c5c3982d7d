/*
 * Draws a frame into a memory surface through a software renderer, then copies that surface to the
 * window's target as one texture. Drawing also collects the surfaces behind the frame's textures,
 * so that a later renderer can adopt them instead of decoding and rasterising again.
 */
#include "app/window/FrameAhead.h"

namespace surati::window {

std::unique_ptr<FrameAhead> FrameAhead::draw(const platform::FrameList& frame,
                                             const platform::Viewport& v, int w, int h,
                                             const platform::Pictures& pictures, Fonts& fonts,
                                             PictureDecoder* early) {
    SurfacePtr image(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!image) return nullptr;
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(image.get());
    if (!sdl) return nullptr;
    auto ahead = std::make_unique<FrameAhead>();
    {
        // The inner scope ends the Renderer before SDL_DestroyRenderer runs, because its
        // destructor still destroys textures that belong to sdl.
        Renderer renderer(sdl, pictures, fonts, early, true);
        renderer.draw(frame, v);
        ahead->made_ = renderer.takeMade();
    }
    SDL_DestroyRenderer(sdl);
    ahead->image_ = std::move(image);
    return ahead;
}

bool FrameAhead::show(SDL_Renderer* sdl) const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(sdl, &w, &h) != 0 || w != image_->w || h != image_->h)
        return false;
    SDL_Texture* t = SDL_CreateTextureFromSurface(sdl, image_.get());
    if (!t) return false;
    // The frame covers the whole target and is opaque.
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    const bool shown = SDL_RenderCopy(sdl, t, nullptr, nullptr) == 0;
    SDL_DestroyTexture(t);
    return shown;
}

}  // namespace surati::window
