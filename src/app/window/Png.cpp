#include "app/window/Png.h"

#include <png.h>

#include <cstring>

namespace surati::window {

// In memory, SDL's packed ARGB8888 on a little-endian machine is the bytes
// B, G, R, A: libpng's BGRA.
static_assert(SDL_BYTEORDER == SDL_LIL_ENDIAN, "PNG pixels are handed over as BGRA bytes");

SDL_Surface* loadPng(const std::filesystem::path& file) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        SDL_SetError("cannot read %s: %s", file.c_str(), image.message);
        return nullptr;
    }
    image.format = PNG_FORMAT_BGRA;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(image.width),
                                                          static_cast<int>(image.height), 32,
                                                          SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        png_image_free(&image);
        return nullptr;
    }
    // Rows as the surface lays them out; the stride is in bytes for 8-bit formats.
    if (!png_image_finish_read(&image, nullptr, surface->pixels, surface->pitch, nullptr)) {
        SDL_SetError("cannot decode %s: %s", file.c_str(), image.message);
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return surface;
}

bool encodePng(SDL_Surface* surface, std::string& out) {
    SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(argb->w);
    image.height = static_cast<png_uint_32>(argb->h);
    image.format = PNG_FORMAT_BGRA;
    // Room for the largest this picture can encode to, then cut to what it took.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    out.resize(size);
    const bool ok = png_image_write_to_memory(&image, out.data(), &size, 0, argb->pixels,
                                              argb->pitch, nullptr) != 0;
    out.resize(ok ? size : 0);
    if (!ok) SDL_SetError("cannot encode a PNG: %s", image.message);
    if (argb != surface) SDL_FreeSurface(argb);
    return ok;
}

}  // namespace surati::window
