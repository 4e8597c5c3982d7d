#include "app/window/Renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "app/window/Shapes.h"

namespace surati::window {

namespace {

// Draws kept this many frames without use are freed.
constexpr long kKeepDraws = 180;
constexpr std::string_view kLevelPictures = "Sprites/Teams/";

Uint8 byte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

SDL_FRect frect(const Viewport& v) {
    return {v.x, v.y, v.w, v.h};
}

}  // namespace

Renderer::Renderer(SDL_Renderer* sdl, const platform::Pictures& pictures, Fonts& fonts)
    : sdl_(sdl), pictures_(pictures), fonts_(fonts) {}

Renderer::~Renderer() {
    for (auto& [key, e] : cache_)
        if (e.texture) SDL_DestroyTexture(e.texture);
}

std::size_t Renderer::cachedLevelPictures() const {
    std::size_t n = 0;
    for (const auto& [key, e] : cache_)
        if (e.texture && startsWith(key, "picture:" + std::string(kLevelPictures))) ++n;
    return n;
}

Renderer::Entry* Renderer::fromSurface(const std::string& key, SDL_Surface* surface, float middle) {
    Entry e;
    if (surface) {
        e.middle = middle >= 0.f ? middle : static_cast<float>(surface->h) / 2.f;
        e.texture = SDL_CreateTextureFromSurface(sdl_, surface);
        e.w = surface->w;
        e.h = surface->h;
        SDL_FreeSurface(surface);
        if (e.texture) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    }
    e.used = draws_;
    auto [it, inserted] = cache_.insert_or_assign(key, e);
    return &it->second;
}

Renderer::Entry* Renderer::picture(const std::string& resource) {
    std::string key = "picture:" + resource;
    if (auto it = cache_.find(key); it != cache_.end()) {
        it->second.used = draws_;
        return &it->second;
    }
    // One level picture in memory at a time: the new level's replaces the last.
    if (startsWith(resource, kLevelPictures)) {
        for (auto it = cache_.begin(); it != cache_.end();) {
            if (startsWith(it->first, "picture:" + std::string(kLevelPictures))) {
                if (it->second.texture) SDL_DestroyTexture(it->second.texture);
                it = cache_.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::filesystem::path file = pictures_.file(resource);
    return fromSurface(key, file.empty() ? nullptr : IMG_Load(file.c_str()));
}

Renderer::Entry* Renderer::shape(const std::string& picture, int w, int h, float unit) {
    std::string key = "shape:" + picture + ":" + std::to_string(w) + "x" + std::to_string(h) + ":" +
                      std::to_string(std::lround(unit * 100.f));
    if (auto it = cache_.find(key); it != cache_.end()) {
        it->second.used = draws_;
        return &it->second;
    }
    return fromSurface(key, drawShape(picture, w, h, unit));
}

void Renderer::drawImage(const platform::Node&, const platform::ImageElement& image,
                         const Viewport& r, float alpha, float unit) {
    Uint8 cr = byte(image.color.r), cg = byte(image.color.g), cb = byte(image.color.b);
    Uint8 ca = byte(alpha);
    const bool ui = startsWith(image.picture, "ui/");
    Entry* art = image.picture.empty() ? nullptr : picture(image.picture);
    if (art && art->texture) {
        // UI art is white or grey, made to take the image's colour; pictures
        // keep their own colours, the image's colour being their stand-in.
        if (ui)
            SDL_SetTextureColorMod(art->texture, cr, cg, cb);
        else
            SDL_SetTextureColorMod(art->texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(art->texture, ca);
        // Pictures, and art whose shape the rectangle keeps, are simply stretched.
        float artAspect = static_cast<float>(art->w) / static_cast<float>(std::max(1, art->h));
        if (!ui || std::abs(r.w / std::max(1.f, r.h) - artAspect) < 0.02f * artAspect) {
            SDL_FRect dst = frect(r);
            SDL_RenderCopyF(sdl_, art->texture, nullptr, &dst);
            return;
        }
        // UI art is cut in nine so its corners keep their shape on any plate.
        int tin = std::min(art->w, art->h) / 4;
        float din = static_cast<float>(tin) * std::min(r.w, r.h) /
                    static_cast<float>(std::max(1, std::min(art->w, art->h)));
        int sx[4] = {0, tin, art->w - tin, art->w}, sy[4] = {0, tin, art->h - tin, art->h};
        float dx[4] = {r.x, r.x + din, r.x + r.w - din, r.x + r.w};
        float dy[4] = {r.y, r.y + din, r.y + r.h - din, r.y + r.h};
        for (int j = 0; j < 3; ++j) {
            for (int i = 0; i < 3; ++i) {
                SDL_Rect src{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
                SDL_FRect dst{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
                if (src.w <= 0 || src.h <= 0 || dst.w <= 0.f || dst.h <= 0.f) continue;
                SDL_RenderCopyF(sdl_, art->texture, &src, &dst);
            }
        }
        return;
    }
    if (ui) {
        int w = static_cast<int>(std::lround(r.w)), h = static_cast<int>(std::lround(r.h));
        Entry* s = shape(image.picture, w, h, unit);
        if (s && s->texture) {
            SDL_SetTextureColorMod(s->texture, cr, cg, cb);
            SDL_SetTextureAlphaMod(s->texture, ca);
            SDL_FRect dst = frect(r);
            SDL_RenderCopyF(sdl_, s->texture, nullptr, &dst);
            return;
        }
    }
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl_, cr, cg, cb, ca);
    SDL_FRect dst = frect(r);
    SDL_RenderFillRectF(sdl_, &dst);
}

void Renderer::drawText(const platform::TextElement& text, const Viewport& r, float alpha,
                        float unit) {
    int maxPx = static_cast<int>(std::lround(text.maxSize * unit));
    int boxW = static_cast<int>(std::floor(r.w)), boxH = static_cast<int>(std::floor(r.h));
    if (maxPx < 1 || boxW < 1 || boxH < 1) return;
    std::string key = "text:" + std::to_string(maxPx) + ":" + std::to_string(boxW) + "x" +
                      std::to_string(boxH) + ":" + (text.bold ? "b" : "r") + ":" +
                      std::to_string(static_cast<int>(text.align)) + ":" + text.text;
    Entry* e = nullptr;
    if (auto it = cache_.find(key); it != cache_.end()) {
        e = &it->second;
        e->used = draws_;
    } else {
        Fonts::Fitted f = fonts_.render(text.text, maxPx, boxW, boxH, text.bold, text.align);
        e = fromSurface(key, f.surface, static_cast<float>(f.inkTop + f.inkBottom) / 2.f);
    }
    if (!e->texture) return;
    SDL_SetTextureColorMod(e->texture, byte(text.color.r), byte(text.color.g), byte(text.color.b));
    SDL_SetTextureAlphaMod(e->texture, byte(alpha));
    float w = static_cast<float>(e->w), h = static_cast<float>(e->h);
    float x = text.align == platform::TextAlign::Left    ? r.x
              : text.align == platform::TextAlign::Right ? r.x + r.w - w
                                                         : r.x + (r.w - w) / 2.f;
    SDL_FRect dst{std::round(x), std::round(r.y + r.h / 2.f - e->middle), w, h};
    SDL_RenderCopyF(sdl_, e->texture, nullptr, &dst);
}

void Renderer::draw(const platform::Scene& scene, const Viewport& v, bool clear) {
    if (clear) {
        ++draws_;
        SDL_RenderSetClipRect(sdl_, nullptr);
        SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
        SDL_RenderClear(sdl_);
    }
    SDL_Rect clip{static_cast<int>(std::floor(v.x)), static_cast<int>(std::floor(v.y)),
                  static_cast<int>(std::ceil(v.w)), static_cast<int>(std::ceil(v.h))};
    SDL_RenderSetClipRect(sdl_, &clip);
    const float unit = v.scale();
    for (const platform::Node& n : scene.drawOrder()) {
        const platform::ImageElement* image = n.image();
        const platform::TextElement* text = n.text();
        if ((!image && !text) || !n.visible()) continue;
        Viewport r = canvasToPixels(v, n.worldRect());
        if (r.w <= 0.f || r.h <= 0.f || r.x >= v.x + v.w || r.y >= v.y + v.h || r.x + r.w <= v.x ||
            r.y + r.h <= v.y)
            continue;
        float inherited = 1.f;
        for (platform::Node p = n.parent(); p; p = p.parent())
            if (const platform::ImageElement* pi = p.image()) inherited *= pi->alpha;
        if (inherited <= 0.f) continue;
        if (image) {
            float a = image->alpha * image->color.a * inherited;
            if (a > 0.f) drawImage(n, *image, r, a, unit);
        }
        if (text && !text->text.empty()) {
            float a = text->alpha * text->color.a * inherited;
            if (a > 0.f) drawText(*text, r, a, unit * n.worldScale());
        }
    }
    SDL_RenderSetClipRect(sdl_, nullptr);
    if (clear) evict();
}

void Renderer::evict() {
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (draws_ - it->second.used > kKeepDraws) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace surati::window
