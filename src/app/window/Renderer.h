#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/window/Fonts.h"
#include "app/window/PictureDecoder.h"
#include "platform/FrameList.h"
#include "platform/Pictures.h"

namespace surati::window {

struct FreeSurface {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, FreeSurface>;

// What a renderer made its textures from, by texture: another renderer makes
// its own from them rather than decoding and drawing them again.
struct MadeSurface {
    SurfacePtr surface;
    bool reduced = false;  // a picture decoded smaller than its own size
};
using MadeSurfaces = std::unordered_map<std::string, MadeSurface>;

// Rasterises a frame list with SDL: the decisions are the list's, the pixels
// are ours. Pictures, art, shapes and lines of text are kept as textures
// between frames and freed once they go undrawn for a while.
class Renderer {
  public:
    // Pictures that `early` decoded are taken from it rather than decoded again.
    // With `keep`, it keeps what it makes its textures from (see takeMade).
    Renderer(SDL_Renderer* sdl, const platform::Pictures& pictures, Fonts& fonts,
             PictureDecoder* early = nullptr, bool keep = false);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the whole target to the frame's bar colour and draws the canvas into `v`.
    void draw(const platform::FrameList& frame, const platform::Viewport& v);

    // What it kept, for another renderer's adopt.
    MadeSurfaces takeMade() { return std::move(made_); }
    // The next draw makes its textures from `made` where it can; what that
    // draw does not use is dropped.
    void adopt(MadeSurfaces made) { adopted_ = std::move(made); }

    // Textures kept for pictures, plates and texts, for tests of the caches.
    std::size_t cachedTextures() const { return cache_.size(); }
    std::size_t cachedLevelPictures() const;
    // The size of the texture kept for a picture; 0 x 0 when none is kept.
    platform::PixelSize pictureTexture(const std::string& resource) const;

  private:
    struct Entry {
        SDL_Texture* texture = nullptr;  // null: remembered as missing
        int w = 0;
        int h = 0;
        long used = 0;
        bool reduced = false;  // a picture kept smaller than its own size
    };
    void drawArt(const platform::DrawStep& s, Entry& art, const SDL_FRect& r, float unit);
    void drawRect(const platform::DrawStep& s, const SDL_FRect& r);
    bool drawShape(const platform::DrawStep& s, const SDL_FRect& r, float unit);
    void drawText(const platform::DrawStep& s, const platform::Viewport& v);
    Entry* picture(const std::string& resource, const SDL_FRect& drawn);
    Entry* cached(const std::string& key);
    template <typename Make>
    Entry* make(const std::string& key, Make fresh);
    // What went undrawn for a while, and at once each level picture the
    // frame no longer draws.
    void evict(const std::vector<std::string>& levelPictures);

    SDL_Renderer* sdl_;
    const platform::Pictures& pictures_;
    Fonts& fonts_;
    PictureDecoder* early_;
    bool keep_;
    std::unordered_map<std::string, Entry> cache_;
    MadeSurfaces made_;
    MadeSurfaces adopted_;
    long draws_ = 0;
};

}  // namespace surati::window
