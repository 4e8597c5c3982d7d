#include "app/window/Screenshot.h"

#include <SDL_image.h>

#include <ostream>
#include <sstream>

#include "app/OutputFile.h"
#include "app/window/Renderer.h"

namespace surati::window {

std::unique_ptr<Screenshot> Screenshot::create(std::ostream& err) {
    std::unique_ptr<Fonts> fonts = Fonts::open(err);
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
        platform::Viewport v = platform::fitCanvas(static_cast<float>(w), static_cast<float>(h));
        platform::FrameList frame =
            this->frame(engine, overlay, v.scale(),
                        platform::screenBox(v, static_cast<float>(w), static_cast<float>(h)));
        Renderer renderer(sdl, engine.pictures(), *fonts_);
        renderer.draw(frame, v);
    }
    SDL_DestroyRenderer(sdl);
    return surface;
}

std::string Screenshot::save(platform::Engine& engine, const std::filesystem::path& file,
                             const platform::Scene* overlay) {
    SDL_Surface* surface = render(engine, overlay);
    if (!surface) return std::string("cannot draw the screen: ") + SDL_GetError();
    // Encoded in memory first, so that the file is written whole or not at all.
    std::string png;
    SDL_RWops* sink = SDL_AllocRW();
    if (!sink) {
        SDL_FreeSurface(surface);
        return "out of memory";
    }
    sink->hidden.unknown.data1 = &png;
    sink->size = [](SDL_RWops*) -> Sint64 { return -1; };
    sink->seek = [](SDL_RWops* rw, Sint64 offset, int whence) -> Sint64 {
        const auto& bytes = *static_cast<std::string*>(rw->hidden.unknown.data1);
        return offset == 0 && whence != RW_SEEK_SET ? static_cast<Sint64>(bytes.size()) : -1;
    };
    sink->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    sink->write = [](SDL_RWops* rw, const void* p, size_t size, size_t n) -> size_t {
        static_cast<std::string*>(rw->hidden.unknown.data1)
            ->append(static_cast<const char*>(p), size * n);
        return n;
    };
    sink->close = [](SDL_RWops* rw) -> int {
        SDL_FreeRW(rw);
        return 0;
    };
    const int status = IMG_SavePNG_RW(surface, sink, 1);
    SDL_FreeSurface(surface);
    if (status != 0) return std::string("cannot encode the screen: ") + SDL_GetError();
    return writeWhole(file.string(), png);
}

}  // namespace surati::window
