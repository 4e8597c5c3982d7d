#pragma once

#include <SDL.h>

#include <filesystem>
#include <string>

namespace surati::window {

// PNG files read and written through libpng alone: the window loads no other
// image format's library, which would cost every start their loading and
// relocation.

// A PNG file as a 32-bit ARGB surface (the caller frees it), or null with
// SDL's error set.
SDL_Surface* loadPng(const std::filesystem::path& file);

// A 32-bit ARGB surface encoded as PNG into `out`; false with SDL's error set.
bool encodePng(SDL_Surface* surface, std::string& out);

}  // namespace surati::window
