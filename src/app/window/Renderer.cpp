/*
 * Turns a frame list into SDL draw calls, with one cache of textures behind pictures, shapes and
 * lines of text. For each step the drawing methods build a string key that holds whatever changes
 * the pixels, ask `cached` for it, and on a miss have `make` upload a surface and store the entry.
 * Colour and alpha stay out of the keys, because `tint` sets them on the texture before each copy.
 * `draw` numbers the frames, entries remember the number of their last use, and `evict` compares
 * the two once the steps are done.
 */
#include "app/window/Renderer.h"

#include <algorithm>
#include <cmath>

#include "app/front/Frames.h"
#include "app/window/Png.h"
#include "app/window/Shapes.h"
#include "game/Levels.h"

namespace surati::window {

namespace {

using platform::DrawStep;
using platform::StepKind;

// Textures kept this many frames without use are freed.
constexpr long kKeepDraws = 180;

// Clamped before the cast, since a value over 255 would wrap round in a Uint8. Halves round up:
// 0.5 gives 127.5, so 128.
Uint8 byte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

SDL_FRect frect(const platform::Viewport& v) {
    return {v.x, v.y, v.w, v.h};
}

// SDL keeps both modulations on the texture between copies, and one cached texture may serve steps
// of different colours. So both are set each time, and a picture is put back to white in case an
// Art step tinted the same texture.
void tint(SDL_Texture* t, const DrawStep& s, bool colour) {
    if (colour)
        SDL_SetTextureColorMod(t, byte(s.tint.r), byte(s.tint.g), byte(s.tint.b));
    else
        SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, byte(s.alpha));
}

}  // namespace

Renderer::Renderer(SDL_Renderer* sdl, const platform::Pictures& pictures, Fonts& fonts,
                   PictureDecoder* early, bool keep)
    : sdl_(sdl), pictures_(pictures), fonts_(fonts), early_(early), keep_(keep) {}

// Must run while the SDL renderer still exists: SDL_DestroyRenderer frees its textures too, and
// these pointers would then dangle.
Renderer::~Renderer() {
    for (auto& [key, e] : cache_)
        if (e.texture) SDL_DestroyTexture(e.texture);
}

std::size_t Renderer::cachedLevelPictures() const {
    std::size_t n = 0;
    for (const auto& [key, e] : cache_)
        if (e.texture && key.starts_with("picture:" + std::string(kLevelPictures))) ++n;
    return n;
}

// Reads the cache without marking the entry as used, so asking does not keep a texture alive.
platform::PixelSize Renderer::pictureTexture(const std::string& resource) const {
    auto it = cache_.find("picture:" + resource);
    if (it == cache_.end() || !it->second.texture) return {};
    return {it->second.w, it->second.h};
}

// An entry without a texture is a hit as well. That keeps a missing picture from being looked up
// and decoded again on each frame that draws it.
Renderer::Entry* Renderer::cached(const std::string& key) {
    auto it = cache_.find(key);
    if (it == cache_.end()) return nullptr;
    it->second.used = draws_;
    return &it->second;
}

// The texture for `key`, from the surface an earlier renderer made for it,
// else from the surface `fresh` makes (a PictureDecoder::Decoded).
template <typename Make>
Renderer::Entry* Renderer::make(const std::string& key, Make fresh) {
    MadeSurface made;
    // An adopted surface is used up here: it leaves the map with its ownership, and `fresh` is not
    // called.
    if (auto it = adopted_.find(key); it != adopted_.end()) {
        made = std::move(it->second);
        adopted_.erase(it);
    } else {
        PictureDecoder::Decoded d = fresh();
        made = {SurfacePtr(d.surface), d.reduced};
    }
    Entry e;
    if (SDL_Surface* surface = made.surface.get()) {
        e.texture = SDL_CreateTextureFromSurface(sdl_, surface);
        e.w = surface->w;
        e.h = surface->h;
        e.reduced = made.reduced;
        if (e.texture) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
        // The texture has its own copy of the pixels, so the surface is either handed to `made_`
        // or freed when `made` goes out of scope.
        if (keep_) made_.insert_or_assign(key, std::move(made));
    }
    e.used = draws_;
    // Assigning over an entry would lose its texture without freeing it, so callers come here only
    // when the key is not in the cache. The pointer returned stays good while other keys are
    // added, until this entry is erased.
    auto [it, inserted] = cache_.insert_or_assign(key, e);
    return &it->second;
}

Renderer::Entry* Renderer::picture(const std::string& resource, const SDL_FRect& r) {
    std::string key = "picture:" + resource;
    // The extra pixel absorbs rounding: a reduced 300 x 200 texture still serves a box of 301 x
    // 201, but one 302 wide drops it and makes the picture anew.
    if (Entry* e = cached(key)) {
        // Decoded at the first frame's size: drawn larger, it is decoded again at its own.
        if (!e->reduced ||
            (r.w <= static_cast<float>(e->w) + 1.f && r.h <= static_cast<float>(e->h) + 1.f))
            return e;
        if (e->texture) SDL_DestroyTexture(e->texture);
        cache_.erase(key);
    }
    return make(key, [&]() -> PictureDecoder::Decoded {
        if (early_ && early_->has(resource)) return early_->take(resource);
        std::filesystem::path file = pictures_.file(resource);
        return {file.empty() ? nullptr : loadPng(file)};
    });
}

void Renderer::drawRect(const DrawStep& s, const SDL_FRect& r) {
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl_, byte(s.tint.r), byte(s.tint.g), byte(s.tint.b), byte(s.alpha));
    SDL_RenderFillRectF(sdl_, &r);
}

bool Renderer::drawShape(const DrawStep& s, const SDL_FRect& r, float unit) {
    int w = static_cast<int>(std::lround(r.w)), h = static_cast<int>(std::lround(r.h));
    // The size and the unit (in hundredths) are part of the key, since corners and rims depend on
    // both. A "ui/slot" of 119.6 x 40.2 at unit 0.5 becomes "shape:ui/slot:120x40:50". After a
    // resize the old sizes simply age out.
    std::string key = "shape:" + s.resource + ":" + std::to_string(w) + "x" + std::to_string(h) +
                      ":" + std::to_string(std::lround(unit * 100.f));
    Entry* e = cached(key);
    if (!e)
        e = make(key, [&] {
            return PictureDecoder::Decoded{window::drawShape(s.resource, w, h, unit)};
        });
    // A box that rounds to zero pixels in either direction has no texture; false lets the caller
    // fill a rectangle instead.
    if (!e->texture) return false;
    tint(e->texture, s, true);
    SDL_RenderCopyF(sdl_, e->texture, nullptr, &r);
    return true;
}

void Renderer::drawArt(const DrawStep& s, Entry& art, const SDL_FRect& r, float unit) {
    // UI art is white or grey, made to take the step's colour; pictures keep their own.
    tint(art.texture, s, s.kind == StepKind::Art);
    if (s.flipX || s.flipY || s.source != platform::Box{0.f, 0.f, 1.f, 1.f}) {
        const float w = static_cast<float>(art.w), h = static_cast<float>(art.h);
        // Both edges are rounded and the size is their difference, so neighbouring crops meet
        // exactly: halves of a 101 pixel texture are 0 to 51 and 51 to 101. A crop keeps at least
        // one pixel.
        const int x0 = static_cast<int>(std::lround(s.source.x * w));
        const int y0 = static_cast<int>(std::lround(s.source.y * h));
        SDL_Rect src{
            x0, y0, std::max(1, static_cast<int>(std::lround((s.source.x + s.source.w) * w)) - x0),
            std::max(1, static_cast<int>(std::lround((s.source.y + s.source.h) * h)) - y0)};
        const int flip = (s.flipX ? SDL_FLIP_HORIZONTAL : 0) | (s.flipY ? SDL_FLIP_VERTICAL : 0);
        SDL_RenderCopyExF(sdl_, art.texture, &src, &r, 0.0, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
        return;
    }
    if (!s.nineSlice) {
        SDL_RenderCopyF(sdl_, art.texture, nullptr, &r);
        return;
    }
    // The inset is in texture pixels for the source and in target pixels for the destination. With
    // a 96 pixel texture and an inset of 32, the source cuts are 0, 32, 64, 96; a box at 10, 200
    // wide, with an inset of 20 is cut at 10, 30, 190, 210. Corners keep their size and the middle
    // stretches.
    const int tin = s.sliceSource;
    const float din = s.sliceInset * unit;
    int sx[4] = {0, tin, art.w - tin, art.w}, sy[4] = {0, tin, art.h - tin, art.h};
    // Whole pixels, like the box: slices that share an edge neither overlap
    // nor leave a gap, so no line shows across the plate.
    float dx[4] = {r.x, std::round(r.x + din), std::round(r.x + r.w - din), r.x + r.w};
    float dy[4] = {r.y, std::round(r.y + din), std::round(r.y + r.h - din), r.y + r.h};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            SDL_Rect src{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
            SDL_FRect dst{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
            // In a box narrower than two insets the middle cuts cross: 30 wide with insets of 20
            // gives a middle of -10, which is skipped.
            if (src.w <= 0 || src.h <= 0 || dst.w <= 0.f || dst.h <= 0.f) continue;
            SDL_RenderCopyF(sdl_, art.texture, &src, &dst);
        }
    }
}

void Renderer::drawText(const DrawStep& s, const platform::Viewport& v) {
    const float unit = v.scale();
    for (const platform::TextLine& line : s.lines) {
        // The text comes last in the key, so colons inside it cannot be confused with the
        // separators.
        std::string key =
            "line:" + std::to_string(s.pixelSize) + ":" + (s.bold ? "b:" : "r:") + line.text;
        Entry* e = cached(key);
        if (!e)
            e = make(key, [&] {
                return PictureDecoder::Decoded{fonts_.renderLine(line.text, s.pixelSize, s.bold)};
            });
        if (!e->texture) continue;
        tint(e->texture, s, true);
        // Whole pixels, so letters stay sharp.
        SDL_FRect dst{std::round(v.x + line.x * unit), std::round(v.y + line.top * unit),
                      static_cast<float>(e->w), static_cast<float>(e->h)};
        SDL_RenderCopyF(sdl_, e->texture, nullptr, &dst);
    }
}

void Renderer::draw(const platform::FrameList& frame, const platform::Viewport& v) {
    ++draws_;
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_SetRenderDrawColor(sdl_, byte(frame.bars.r), byte(frame.bars.g), byte(frame.bars.b), 255);
    SDL_RenderClear(sdl_);
    SDL_Rect clip{static_cast<int>(std::floor(v.x)), static_cast<int>(std::floor(v.y)),
                  static_cast<int>(std::ceil(v.w)), static_cast<int>(std::ceil(v.h))};
    SDL_RenderSetClipRect(sdl_, &clip);
    const float unit = v.scale();
    // Mirrors the clip SDL now has. A step wants the clip exactly when it does not bleed, so
    // `bleeds` equal to `clipped` means the state is wrong and must be switched.
    bool clipped = true;
    for (const DrawStep& s : frame.steps) {
        // Backgrounds reach the whole screen; everything else stays on the canvas.
        if (s.bleeds == clipped) {
            clipped = !s.bleeds;
            SDL_RenderSetClipRect(sdl_, clipped ? &clip : nullptr);
        }
        SDL_FRect r = frect(platform::pixelBox(v, s.box));
        switch (s.kind) {
            case StepKind::Picture:
            case StepKind::Art: {
                // Never null: a picture that is missing comes back as an entry without a texture.
                Entry* art = picture(s.resource, r);
                if (art->texture)
                    drawArt(s, *art, r, unit);
                else if (s.kind == StepKind::Picture || !drawShape(s, r, unit))
                    drawRect(s, r);  // a picture that would not load: its stand-in colour
                break;
            }
            case StepKind::Shape:
                if (!drawShape(s, r, unit)) drawRect(s, r);
                break;
            case StepKind::Rect:
                drawRect(s, r);
                break;
            case StepKind::Text:
                drawText(s, v);
                break;
        }
    }
    SDL_RenderSetClipRect(sdl_, nullptr);
    adopted_.clear();
    // Last, because the steps above have by now marked what they used with this draw's number.
    evict(front::levelPicturesDrawn(frame));
}

void Renderer::evict(const std::vector<std::string>& levelPictures) {
    constexpr std::string_view kPicture = "picture:";
    const std::string level = std::string(kPicture) + std::string(kLevelPictures);
    for (auto it = cache_.begin(); it != cache_.end();) {
        const bool undrawnLevel =
            it->first.starts_with(level) &&
            std::find(levelPictures.begin(), levelPictures.end(),
                      std::string_view(it->first).substr(kPicture.size())) == levelPictures.end();
        // Age counts draws, not time: an entry last used at draw 20 survives draw 200 and goes at
        // 201. While nothing is drawn, nothing ages.
        if (undrawnLevel || draws_ - it->second.used > kKeepDraws) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace surati::window
