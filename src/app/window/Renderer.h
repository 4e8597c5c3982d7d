#pragma once

#include <SDL.h>

#include <string>
#include <unordered_map>

#include "app/window/Fonts.h"
#include "app/window/Letterbox.h"
#include "platform/Pictures.h"
#include "platform/Scene.h"

namespace surati::window {

// Draws the scene as the engine holds it: visible objects in draw order,
// images as their picture stretched to the rectangle (or a flat rectangle of
// their colour; UI art is tinted by it), texts fitted to their rectangle. An object's alpha is
// multiplied by the image alphas of its ancestors, so a faded plate fades
// what is drawn on it.
class Renderer {
  public:
    Renderer(SDL_Renderer* sdl, const platform::Pictures& pictures, Fonts& fonts);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the whole target to the bar colour and draws the canvas into `v`;
    // with `clear` false, draws over what is there (an overlay).
    void draw(const platform::Scene& scene, const Viewport& v, bool clear = true);

    // Textures kept for pictures, plates and texts, for tests of the caches.
    std::size_t cachedTextures() const { return cache_.size(); }
    std::size_t cachedLevelPictures() const;

  private:
    struct Entry {
        SDL_Texture* texture = nullptr;  // null: remembered as missing
        int w = 0;
        int h = 0;
        long used = 0;
        float middle = 0.f;  // texts: the middle of the ink, from the top
    };
    void drawImage(const platform::Node& n, const platform::ImageElement& image,
                   const Viewport& rect, float alpha, float unit);
    void drawText(const platform::TextElement& text, const Viewport& rect, float alpha, float unit);
    Entry* picture(const std::string& resource);
    Entry* shape(const std::string& picture, int w, int h, float unit);
    Entry* fromSurface(const std::string& key, SDL_Surface* surface, float middle = -1.f);
    void evict();

    SDL_Renderer* sdl_;
    const platform::Pictures& pictures_;
    Fonts& fonts_;
    std::unordered_map<std::string, Entry> cache_;
    long draws_ = 0;
};

}  // namespace surati::window
