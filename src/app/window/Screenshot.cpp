/*
 * Draws a scene or a ready frame list into a surface in memory with SDL's software renderer, and
 * can write the result as a PNG. `frame` builds the list, Renderer rasterises it, and `writePng`
 * encodes and stores it. A failure to draw travels as a null surface, with the reason left in
 * SDL's error until `writePng` turns it into a message.
 */
#include "app/window/Screenshot.h"

#include <ostream>
#include <sstream>

#include "app/OutputFile.h"
#include "app/window/Png.h"
#include "app/window/Renderer.h"

namespace surati::window {

std::unique_ptr<Screenshot> Screenshot::create(std::ostream& err) {
    std::unique_ptr<Fonts> fonts = Fonts::open(err);
    // Drawing dereferences `fonts_` unchecked, so no object is handed out without fonts.
    if (!fonts) return nullptr;
    auto shot = std::make_unique<Screenshot>();
    shot->fonts_ = std::move(fonts);
    return shot;
}

platform::FrameList Screenshot::frame(platform::Engine& engine, const platform::Scene* overlay,
                                      float unit, std::optional<platform::Box> screen) {
    platform::PngSizes sizes(engine.pictures());
    platform::FrameBuilder builder(*fonts_, sizes);
    platform::FrameList frame = builder.build(
        engine.scene(), unit,
        screen.value_or(platform::Box{0.f, 0.f, platform::kCanvasWidth, platform::kCanvasHeight}));
    // Steps are drawn in list order, so appending puts the overlay on top of the scene.
    if (overlay) builder.append(frame, *overlay);
    return frame;
}

SDL_Surface* Screenshot::render(platform::Engine& engine, const platform::Scene* overlay, int w,
                                int h) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    if (!sdl) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    {
        // The list is built at the scale of the viewport it is then drawn in, so text is sized for
        // the pixels it lands on.
        platform::Viewport v = platform::fitCanvas(static_cast<float>(w), static_cast<float>(h));
        platform::FrameList frame =
            this->frame(engine, overlay, v.scale(),
                        platform::screenBox(v, static_cast<float>(w), static_cast<float>(h)));
        // Scoped so that its textures are destroyed before the SDL renderer that owns them. The
        // surface outlives both and goes to the caller.
        Renderer renderer(sdl, engine.pictures(), *fonts_);
        renderer.draw(frame, v);
    }
    SDL_DestroyRenderer(sdl);
    return surface;
}

namespace {

// Encoded in memory first, so that the file is written whole or not at all.
std::string writePng(SDL_Surface* surface, const std::filesystem::path& file) {
    if (!surface) return std::string("cannot draw the screen: ") + SDL_GetError();
    std::string png;
    const bool encoded = encodePng(surface, png);
    // Takes ownership of the surface: it is freed before the result is checked, so both outcomes
    // release it.
    SDL_FreeSurface(surface);
    if (!encoded) return std::string("cannot encode the screen: ") + SDL_GetError();
    return writeWhole(file.string(), png);
}

}  // namespace

std::string Screenshot::save(const platform::FrameList& frame, const platform::Pictures& pictures,
                             const std::filesystem::path& file) {
    const int w = static_cast<int>(platform::kCanvasWidth);
    const int h = static_cast<int>(platform::kCanvasHeight);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    // Passing null reuses the one message for a screen that could not be drawn.
    if (!surface) return writePng(nullptr, file);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    if (!sdl) {
        SDL_FreeSurface(surface);
        return writePng(nullptr, file);
    }
    {
        Renderer renderer(sdl, pictures, *fonts_);
        renderer.draw(frame, platform::fitCanvas(static_cast<float>(w), static_cast<float>(h)));
    }
    SDL_DestroyRenderer(sdl);
    return writePng(surface, file);
}

std::string Screenshot::save(platform::Engine& engine, const std::filesystem::path& file,
                             const platform::Scene* overlay) {
    // `render` uses its default size here, the canvas's own, and a null result is reported by
    // `writePng`.
    return writePng(render(engine, overlay), file);
}

}  // namespace surati::window
