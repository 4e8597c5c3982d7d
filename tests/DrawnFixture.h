#pragma once

// The game drawn as the window draws it, for tests that look at its pixels:
// the screenshot maker, the adverts at hand, and the pictures of a shot read
// by canvas point. Classes here are shared by several test files, so they
// live outside any anonymous namespace: one fixture type per suite.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "PlayFixture.h"
#include "app/Banner.h"
#include "app/Program.h"
#include "app/front/AdOverlay.h"
#include "app/window/Screenshot.h"
#include "game/Levels.h"
#include "platform/FrameList.h"
#include "platform/SimulatedAds.h"

namespace surati::testing {

// Code points, for a message that shows which letters a face lacks.
inline std::string codes(const std::u32string& s) {
    std::ostringstream out;
    for (char32_t c : s) out << "U+" << std::hex << static_cast<unsigned>(c) << ' ';
    return out.str();
}

inline SDL_Color bytes(platform::Color c) {
    return {static_cast<Uint8>(c.r * 255), static_cast<Uint8>(c.g * 255),
            static_cast<Uint8>(c.b * 255), 255};
}

// An SDL surface, freed with its owner.
struct Surface {
    SDL_Surface* s = nullptr;
    explicit Surface(SDL_Surface* surface = nullptr) : s(surface) {}
    ~Surface() {
        if (s) SDL_FreeSurface(s);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
};

// Pixels of a drawn screen, read by canvas point.
struct Shot : Surface {
    SDL_Color at(platform::Vec2 p) const {
        int x = static_cast<int>(p.x + 540.f), y = static_cast<int>(960.f - p.y);
        x = std::clamp(x, 0, s->w - 1);
        y = std::clamp(y, 0, s->h - 1);
        Uint32 v = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
        SDL_Color c;
        SDL_GetRGBA(v, s->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
    // Pixels of a canvas rectangle that differ from `c` by more than a little.
    int differing(const platform::Rect& r, SDL_Color c) const {
        int n = 0;
        for (float y = r.bottom; y < r.bottom + r.height; y += 2.f)
            for (float x = r.left; x < r.left + r.width; x += 2.f) {
                SDL_Color p = at({x, y});
                if (std::abs(p.r - c.r) + std::abs(p.g - c.g) + std::abs(p.b - c.b) > 60) ++n;
            }
        return n;
    }
    // Distinct colours (coarsely binned) in a rectangle: a picture has many.
    std::size_t colours(const platform::Rect& r) const {
        std::set<int> seen;
        for (float y = r.bottom; y < r.bottom + r.height; y += 4.f)
            for (float x = r.left; x < r.left + r.width; x += 4.f) {
                SDL_Color p = at({x, y});
                seen.insert((p.r / 32) * 64 + (p.g / 32) * 8 + p.b / 32);
            }
        return seen.size();
    }
};

class DrawnGame : public PlayFixture {
  protected:
    // With `needsArt`, a machine without the generated pictures and art skips
    // the test rather than failing it on screens drawn without them.
    explicit DrawnGame(bool needsArt = false) : needsArt_(needsArt) {}

    void SetUp() override {
        pictures = platform::Pictures(findAssets());
        if (needsArt_ && (!pictures.exists(levelPicture(0)) || !pictures.exists("ui/button")))
            GTEST_SKIP() << "the pictures and art are not made yet (tools/setup makes them)";
        std::ostringstream err;
        shooter = window::Screenshot::create(err);
        ASSERT_TRUE(shooter) << err.str();
    }
    void TearDown() override {
        PlayFixture::TearDown();
        net.reset();
    }

    // Every engine started from now on has adverts ready, from a new network.
    void withAdverts() {
        net = std::make_unique<platform::SimulatedAdNetwork>(
            platform::SimulatedAdSettings{0.0, true, true, "rewardedVideo", surati::dressBanner});
        firstAds = &net->first();
        secondAds = &net->second();
        onEngine = [this](platform::Engine& e) { net->attach(e); };
    }
    // No game running, an empty store as on a first start, adverts at hand.
    void emptyStore() {
        engine.reset();
        withAdverts();
        for (const auto& [key, value] : prefs.all()) prefs.remove(key);
    }

    // The game screen in front, as the play button leaves it.
    void showGame() {
        find("BgMenu").setLocalPosition({-1300, 0});
        find("BgGame").setLocalPosition({0, 0});
        seconds(2);
    }
    // A panel and the backdrop in front, where their slides end.
    void putInFront(const char* panel) {
        find(panel).setWorldPosition({0, 0});
        find("BackgraundDark").setWorldPosition({0, 0});
    }

    std::unique_ptr<window::Screenshot> shooter;
    std::unique_ptr<platform::SimulatedAdNetwork> net;

  private:
    bool needsArt_;
};

// Screens shot and read: their texts drawn and large enough to read.
class Screens : public DrawnGame {
  protected:
    void open(const char* panel) {
        putInFront(panel);
        seconds(0.5);  // the backdrop fades in and the panel settles
    }
    std::unique_ptr<Shot> shoot(const std::string& name) {
        auto shot = std::make_unique<Shot>();
        shot->s = shooter->render(*engine);
        EXPECT_TRUE(shot->s);
        if (const char* dir = std::getenv("SURATI_SHOT_DIR"))
            IMG_SavePNG(shot->s, (std::filesystem::path(dir) / (name + ".png")).c_str());
        return shot;
    }
    // Every visible text on the canvas is drawn: pixels unlike its background.
    void expectTextsDrawn(const Shot& shot, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            platform::Node n = find(name);
            ASSERT_TRUE(n && n.visible()) << name;
            platform::Rect r = n.worldRect();
            SDL_Color around = shot.at({r.left - 2, r.bottom - 2});
            EXPECT_GT(shot.differing(r, around), 20) << name << " \"" << n.getText() << "\"";
            EXPECT_EQ(codes(shooter->fonts().missing(n.getText())), "") << name;
        }
    }
    // Every visible text on the canvas reads at 36 units or more.
    void expectReadableTexts() {
        for (const platform::Node& n : engine->scene().drawOrder()) {
            const platform::TextElement* t = n.text();
            platform::Rect r = n.worldRect();
            if (!t || t->text.empty() || !n.visible() || !platform::onCanvas(r.center())) continue;
            platform::FittedText f =
                platform::fitText(shooter->fonts(), t->text, static_cast<int>(t->maxSize),
                                  std::floor(r.width), std::floor(r.height), t->bold);
            EXPECT_TRUE(f.fits) << n.path();
            EXPECT_GE(f.px, 36) << n.path() << " \"" << t->text << "\"";
        }
    }
};

}  // namespace surati::testing
