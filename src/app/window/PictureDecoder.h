#pragma once

#include <SDL.h>

#include <future>
#include <map>
#include <string>
#include <vector>

#include "platform/Pictures.h"

namespace surati::window {

// Pictures decoded on worker threads, each into a surface ready for upload:
// the window opens meanwhile, so the first frame does not wait for its
// pictures. Each is taken once, by the renderer.
class PictureDecoder {
  public:
    struct Wanted {
        std::string resource;
        // The pixels it will be drawn at; a larger picture is reduced to them
        // (0: kept at its own size).
        int w = 0;
        int h = 0;
    };
    struct Decoded {
        SDL_Surface* surface = nullptr;  // null when it could not be read; the taker frees it
        bool reduced = false;            // smaller than the picture's own size
    };

    PictureDecoder() = default;
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    // Starts decoding.
    void start(const platform::Pictures& pictures, const std::vector<Wanted>& wanted);
    // Whether `resource` was asked for and not yet taken.
    bool has(const std::string& resource) const { return pending_.count(resource) > 0; }
    // The decoded picture, waiting for it if need be.
    Decoded take(const std::string& resource);

  private:
    std::map<std::string, std::future<Decoded>> pending_;
};

}  // namespace surati::window
