// What a player can read and hit on a phone, measured on the drawn screens:
// the contrast of every visible text against what is drawn behind it, and the
// size of the answer slots.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "DrawnFixture.h"
#include "app/front/AdOverlay.h"

namespace surati::testing {
namespace {

// A phone's 1080 canvas units across are about 412 dp.
constexpr float kUnitsPerDp = 1080.f / 412.f;
// Large text reads at 3:1: 14 pt bold or 18 pt, in dp.
constexpr float kLargeBold = 18.7f * kUnitsPerDp;
constexpr float kLarge = 24.f * kUnitsPerDp;

struct Rgb {
    double r = 0, g = 0, b = 0;
};

double channel(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double luminance(Rgb c) {
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}
double contrast(Rgb a, Rgb b) {
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A drawn screen in one known pixel format.
struct Picture : Surface {
    explicit Picture(SDL_Surface* surface)
        : Surface(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0)) {
        SDL_FreeSurface(surface);
    }
    Rgb at(int x, int y) const {
        Uint32 p = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
        return {((p >> 16) & 0xFF) / 255.0, ((p >> 8) & 0xFF) / 255.0, (p & 0xFF) / 255.0};
    }
};

struct Reading {
    std::string what;
    double ratio = 0;   // a low percentile over the text's solid ink
    double needed = 0;  // 4.5, or 3 for large text
    int inkPixels = 0;
};

class Legibility : public DrawnGame {
  protected:
    Legibility() : DrawnGame(true) {}
    void fresh(int level = 0) {
        emptyStore();
        startAt(level);
        seconds(1);
    }
    void open(const char* name) {
        if (std::string(name) == "HushumMenu")
            aao().Advice();
        else if (std::string(name) == "AvelacnelAlmazner")
            aao().AddAlmaz();
        else
            putInFront(name);
        seconds(1);
    }

    // Every text of the frame that is on the canvas, drawn at a steady alpha
    // and not under a plate or a backdrop drawn after it, measured against
    // the screen drawn without any text.
    std::vector<Reading> read(const platform::FrameList& frame, const Picture& full,
                              const Picture& bare) {
        using platform::StepKind;
        std::vector<Reading> out;
        for (std::size_t i = 0; i < frame.steps.size(); ++i) {
            const platform::DrawStep& t = frame.steps[i];
            if (t.kind != StepKind::Text || t.alpha < 0.9f) continue;  // not fading in or out
            const float cx = t.box.x + t.box.w / 2.f, cy = t.box.y + t.box.h / 2.f;
            if (cx < 0.f || cx > platform::kCanvasWidth || cy < 0.f || cy > platform::kCanvasHeight)
                continue;
            bool covered = false;
            for (std::size_t j = i + 1; j < frame.steps.size() && !covered; ++j) {
                const platform::DrawStep& o = frame.steps[j];
                covered = o.kind != StepKind::Text && o.alpha >= 0.5f && cx >= o.box.x &&
                          cx < o.box.x + o.box.w && cy >= o.box.y && cy < o.box.y + o.box.h;
            }
            if (covered) continue;
            Reading reading;
            platform::Node n(&engine->scene(), t.object);
            reading.what = (n && n.getText() == t.text ? n.path() : std::string("overlay")) +
                           " \"" + t.text + "\"";
            reading.needed = (t.bold && t.size >= kLargeBold) || t.size >= kLarge ? 3.0 : 4.5;
            const double a = t.alpha;
            std::vector<double> ratios;
            int x0 = std::max(0, static_cast<int>(t.box.x));
            int x1 = std::min(full.s->w, static_cast<int>(t.box.x + t.box.w));
            int y0 = std::max(0, static_cast<int>(t.box.y));
            int y1 = std::min(full.s->h, static_cast<int>(t.box.y + t.box.h));
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    Rgb back = bare.at(x, y), seen = full.at(x, y);
                    Rgb ink{a * t.tint.r + (1 - a) * back.r, a * t.tint.g + (1 - a) * back.g,
                            a * t.tint.b + (1 - a) * back.b};
                    double changed = std::max({std::abs(seen.r - back.r), std::abs(seen.g - back.g),
                                               std::abs(seen.b - back.b)});
                    double off = std::abs(seen.r - ink.r) + std::abs(seen.g - ink.g) +
                                 std::abs(seen.b - ink.b);
                    // Solid ink only: the edges of the letters blend into the plate.
                    if (changed > 0.1 && off < 0.12) ratios.push_back(contrast(ink, back));
                }
            }
            reading.inkPixels = static_cast<int>(ratios.size());
            if (!ratios.empty()) {
                std::size_t k = ratios.size() / 10;
                std::nth_element(ratios.begin(), ratios.begin() + static_cast<long>(k),
                                 ratios.end());
                reading.ratio = ratios[k];
            }
            out.push_back(reading);
        }
        return out;
    }

    // Draws the screen twice, with and without its texts, and reads every text.
    std::vector<Reading> measure(const platform::Scene* overlay = nullptr) {
        Picture full(shooter->render(*engine, overlay));
        platform::FrameList frame = shooter->frame(*engine, overlay);
        std::vector<std::pair<platform::TextElement*, float>> hidden;
        auto hide = [&](const platform::Scene& scene) {
            for (const platform::Node& n : scene.drawOrder())
                if (platform::TextElement* t = n.text()) {
                    hidden.emplace_back(t, t->alpha);
                    t->alpha = 0.f;
                }
        };
        hide(engine->scene());
        if (overlay) hide(*overlay);
        Picture bare(shooter->render(*engine, overlay));
        for (auto& [t, a] : hidden) t->alpha = a;
        return read(frame, full, bare);
    }
};

struct Screen {
    const char* name;
    int level;
    std::function<void()> reach;
    bool advert = false;
};

TEST_F(Legibility, EveryVisibleTextOnEveryScreenStandsOutFromWhatIsDrawnBehindIt) {
    auto spell = [&](bool right) {
        if (right)
            solve();
        else
            spellBackwards();
        seconds(1.5);
    };
    const std::vector<Screen> screens = {
        {"menu", 0,
         [&] {
             menu().BackToMenu();
             seconds(1);
         }},
        {"board", 0, [] {}},
        {"letters placed", 0,
         [&] {
             tapTile(tarAt(0));
             tapTile(tarAt(1));
             seconds(0.5);
         }},
        {"wrong answer", 0, [&] { spell(false); }},
        {"letter hint", 0,
         [&] {
             letters().HelpAddLetter();
             seconds(1.5);
         }},
        // The price paid at the moment it is most opaque.
        {"price paid", 0,
         [&] {
             letters().HelpAddLetter();
             seconds(0.25);
         }},
        {"right answer", 0, [&] { spell(true); }},
        {"six by six", 30,
         [&] {
             tap("Kletka7");
             seconds(0.6);
         }},
        {"eleven letters", 5,
         [&] {
             solve();
             seconds(1.5);
         }},
        {"hints panel", 0, [&] { open("HushumMenu"); }},
        {"add diamonds", 0, [&] { open("AvelacnelAlmazner"); }},
        {"no internet", 0, [&] { open("NoInternet"); }},
        {"no advert", 0, [&] { open("AdsNotLoaded"); }},
        {"rating", 0, [&] { open("ReytingPlease"); }},
        {"victory", 414,
         [&] {
             spell(true);
             click("NextTeam");
             seconds(4);
         }},
        {"advert", 0,
         [&] {
             gc().AlmazMenuAds();
             frame();
         },
         true},
        // The diamonds a video pays, at their most opaque.
        {"prize won", 0,
         [&] {
             gc().HandleRewardBasedVideoRewarded({});
             seconds(0.1 + 0.2);
         }},
    };
    std::ostringstream report;
    int texts = 0;
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        fresh(screen.level);
        screen.reach();
        if (HasFatalFailure()) return;
        front::AdOverlay overlay;
        if (screen.advert) {
            overlay.update(*net, 0.f);
            ASSERT_TRUE(overlay.cardUp());
        }
        for (const Reading& r : measure(screen.advert ? &overlay.scene() : nullptr)) {
            ++texts;
            EXPECT_GE(r.inkPixels, 20) << r.what << ": hardly any of it is drawn";
            EXPECT_GE(r.ratio, r.needed) << r.what;
            // A wrong answer must read as plainly as small text, whatever its size.
            const bool wrongLetter = screen.name == std::string("wrong answer") &&
                                     r.what.find("CurrSymbols") != std::string::npos;
            if (wrongLetter) {
                EXPECT_GE(r.ratio, 4.5) << r.what;
            }
            report << screen.name << ": " << r.what << " " << r.ratio << ":1\n";
        }
    }
    EXPECT_GT(texts, 60) << "the screens were not reached";
    RecordProperty("ratios", report.str());
    if (std::getenv("SURATI_SHOW_CONTRAST")) std::cerr << report.str();
}

// ---- The answer row -----------------------------------------------------------------------------

TEST_F(Legibility, AnswerSlotsAreLargeOnScreenAndTheLongestWordStaysInsideTheMargins) {
    struct Case {
        int level;
        int letters;
        float cell;   // the game's cell size, in the grid's own units
        float minDp;  // the slot's drawn width
    };
    // ბროწეული (8), ვენტილატორი (11).
    const Case cases[] = {{0, 8, 75.f, 40.f}, {5, 11, 59.f, 30.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        fresh(c.level);
        ASSERT_EQ(slots(), c.letters);
        EXPECT_FLOAT_EQ(gc().AddPustVandak.grid()->cellW, c.cell) << "the game's own numbers";
        EXPECT_FLOAT_EQ(slot(0).size().x, c.cell);
        platform::Rect first = slot(0).worldRect(), last = slot(slots() - 1).worldRect();
        EXPECT_GE(first.width / kUnitsPerDp, c.minDp);
        EXPECT_GE(first.left, -500.f) << "inside a 40-unit margin";
        EXPECT_LE(last.left + last.width, 500.f);
        // The slot's letter grows with it, and a tap on the drawn slot hits it.
        Node text = slot(0).child("Text");
        EXPECT_NEAR(text.worldRect().width, text.size().x * first.width / c.cell, 0.01f);
        EXPECT_EQ(engine->scene().hitTest(
                      {first.left + first.width * 0.1f, first.bottom + first.height * 0.1f}),
                  slot(0));
    }
}

}  // namespace
}  // namespace surati::testing
