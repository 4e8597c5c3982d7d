#pragma once

#include <SDL.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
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

    // Its threads start here: one started while another thread loads a
    // library waits for the loader, so the window makes its decoder before
    // it makes its renderer.
    explicit PictureDecoder(int threads = 3);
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
    struct Job {
        std::filesystem::path file;
        int w = 0;
        int h = 0;
        std::promise<Decoded> done;
    };
    void work();

    std::map<std::string, std::future<Decoded>> pending_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;  // guarded by mutex_, as is stopping_
    bool stopping_ = false;
    std::vector<std::jthread> threads_;
};

}  // namespace surati::window
