#pragma once

#include <SDL.h>

#include <string_view>

namespace surati::window {

// Plates and icons drawn in code, for the UI pictures that have no file: white
// and grey, so the image's colour tints them as it would tint the art.
// `unit` is pixels per canvas unit, so corners keep their size on any screen.
// Null when the surface cannot be made. The caller frees it.
SDL_Surface* drawShape(std::string_view picture, int w, int h, float unit);

}  // namespace surati::window
