// Every screen compared with how it looked when its reference was drawn
// (tests/looks/*.png, at a quarter of the canvas's size), within a small
// tolerance: a change of the renderer must not change what the player sees.
//
// After a change to the look that is meant, draw the references again:
//   SURATI_WRITE_LOOKS=tests/looks build/release/surati_tests --gtest_filter='Look.*'
// and look at every picture before committing them.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

#include "DrawnFixture.h"
#include "app/front/AdOverlay.h"

namespace surati::testing {
namespace {

constexpr int kShrink = 4;  // references are a quarter of the canvas across and down

// The average of each kShrink x kShrink block, so a pixel's shift is no difference.
SDL_Surface* shrink(SDL_Surface* big) {
    SDL_Surface* in = SDL_ConvertSurfaceFormat(big, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!in) return nullptr;
    int w = in->w / kShrink, h = in->h / kShrink;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    const auto* src = static_cast<const Uint32*>(in->pixels);
    auto* dst = static_cast<Uint32*>(out->pixels);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned sum[3] = {0, 0, 0};
            for (int dy = 0; dy < kShrink; ++dy)
                for (int dx = 0; dx < kShrink; ++dx) {
                    Uint32 p = src[(y * kShrink + dy) * (in->pitch / 4) + x * kShrink + dx];
                    sum[0] += (p >> 16) & 0xFF, sum[1] += (p >> 8) & 0xFF, sum[2] += p & 0xFF;
                }
            constexpr unsigned n = kShrink * kShrink;
            dst[y * (out->pitch / 4) + x] =
                0xFF000000u | ((sum[0] / n) << 16) | ((sum[1] / n) << 8) | (sum[2] / n);
        }
    }
    SDL_FreeSurface(in);
    return out;
}

struct Difference {
    double mean = 0;   // per channel, 0..255
    double share = 0;  // of pixels off by more than a little
    bool sameSize = true;
};

Difference compare(SDL_Surface* a, SDL_Surface* b) {
    Difference d;
    if (a->w != b->w || a->h != b->h) {
        d.sameSize = false;
        return d;
    }
    Surface ca(SDL_ConvertSurfaceFormat(a, SDL_PIXELFORMAT_ARGB8888, 0));
    Surface cb(SDL_ConvertSurfaceFormat(b, SDL_PIXELFORMAT_ARGB8888, 0));
    long total = 0, off = 0;
    for (int y = 0; y < a->h; ++y) {
        for (int x = 0; x < a->w; ++x) {
            Uint32 p = static_cast<const Uint32*>(ca.s->pixels)[y * (ca.s->pitch / 4) + x];
            Uint32 q = static_cast<const Uint32*>(cb.s->pixels)[y * (cb.s->pitch / 4) + x];
            int worst = 0;
            for (int shift : {16, 8, 0}) {
                int diff = std::abs(static_cast<int>((p >> shift) & 0xFF) -
                                    static_cast<int>((q >> shift) & 0xFF));
                total += diff;
                worst = std::max(worst, diff);
            }
            if (worst > 40) ++off;
        }
    }
    double pixels = static_cast<double>(a->w) * a->h;
    d.mean = static_cast<double>(total) / (3 * pixels);
    d.share = static_cast<double>(off) / pixels;
    return d;
}

class Look : public DrawnGame {
  protected:
    Look() : DrawnGame(true) {}
    // A first start on an empty store, adverts at hand.
    void fresh() {
        emptyStore();
        startGame();
    }
    void open(const char* panel) {
        showGame();
        putInFront(panel);
        seconds(0.5);  // the backdrop fades in and the panel settles
    }
    void solve() {
        for (int t : std::vector<int>(GameController::tar)) {
            tapAt(gc().Klavyaturan[t].worldRect().center());
            frames(2);
        }
        seconds(1.5);
    }
};

struct Screen {
    const char* name;
    std::function<void()> reach;  // from a fresh start to the screen
    bool overlay = false;         // the advert card over it
};

TEST_F(Look, EveryScreenLooksAsItsReference) {
    const std::filesystem::path refs = std::filesystem::path(SURATI_SOURCE_DIR) / "tests/looks";
    const char* writeTo = std::getenv("SURATI_WRITE_LOOKS");
    const char* shotDir = std::getenv("SURATI_SHOT_DIR");
    auto restartAt = [this](int level) {
        prefs.setInt(keys::NumberQ, level);
        startGame();
        showGame();
    };
    const std::vector<Screen> screens = {
        {"menu", [&] { seconds(1); }},
        {"menu-sound-off",
         [&] {
             gc().Mute();
             seconds(1);
         }},
        {"level1", [&] { showGame(); }},
        {"level1-open",
         [&] {
             showGame();
             for (platform::Node& cell : gc().Vandak2) cell.hide();
             frame();
         }},
        {"level31", [&] { restartAt(30); }},
        {"one-letter",
         [&] {
             showGame();
             tapAt(gc().Klavyaturan[GameController::tar[0]].worldRect().center());
             seconds(0.5);
         }},
        {"success",
         [&] {
             showGame();
             solve();
         }},
        {"victory",
         [&] {
             restartAt(414);
             solve();
             click("NextTeam");
             seconds(4);
         }},
        {"panel-hints", [&] { open("HushumMenu"); }},
        {"panel-diamonds", [&] { open("AvelacnelAlmazner"); }},
        {"panel-no-internet", [&] { open("NoInternet"); }},
        {"panel-no-advert", [&] { open("AdsNotLoaded"); }},
        {"panel-rating", [&] { open("ReytingPlease"); }},
        {"progress",
         [&] {
             prefs.setInt(keys::NumberQ, 13);
             startGame();
             click("OpenProgress");
             seconds(0.5);
         }},
        {"advert",
         [&] {
             showGame();
             gc().AlmazMenuAds();
             frame();
         },
         true},
    };
    std::ostringstream differ;
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        fresh();
        screen.reach();
        if (HasFatalFailure()) return;
        front::AdOverlay overlay;
        if (screen.overlay) {
            overlay.update(*net, 0.f);
            ASSERT_TRUE(overlay.cardUp());
        }
        Surface full(shooter->render(*engine, screen.overlay ? &overlay.scene() : nullptr));
        ASSERT_TRUE(full.s);
        Surface small(shrink(full.s));
        ASSERT_TRUE(small.s);
        std::string file = std::string(screen.name) + ".png";
        if (shotDir) IMG_SavePNG(full.s, (std::filesystem::path(shotDir) / file).c_str());
        if (writeTo) {
            IMG_SavePNG(small.s, (std::filesystem::path(writeTo) / file).c_str());
            continue;
        }
        Surface ref(IMG_Load((refs / file).c_str()));
        ASSERT_TRUE(ref.s) << "no reference " << (refs / file);
        Difference d = compare(small.s, ref.s);
        EXPECT_TRUE(d.sameSize);
        // A pixel or two of anti-aliasing moves no average this far; a missing
        // text, plate or picture, a wrong colour or a wrong alpha does.
        EXPECT_LT(d.mean, 1.5) << "mean difference per channel";
        EXPECT_LT(d.share, 0.004) << "share of pixels that differ";
        differ << screen.name << ": mean " << d.mean << ", differing " << d.share * 100 << "%\n";
    }
    RecordProperty("differences", differ.str());
    std::cerr << differ.str();
}

}  // namespace
}  // namespace surati::testing
