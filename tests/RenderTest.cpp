/*
 * Draws the game's real scene without a window and judges the result by its pixels, then checks
 * the parts around it: pointer input, fonts, texture caches, adverts, sound and links. Most
 * drawing tests follow one path: the fixture starts the game, simulated time is run until slides
 * and fades settle, the screen is rendered to a surface, and canvas rectangles taken from the
 * scene are sampled in it. Time must be advanced before a shot, or it catches a movement half-way.
 * The advert tests add a simulated network that the game, the overlay and the test share, and the
 * overlay has to be updated by hand after the game's frames. The link tests put small scripts
 * first on the PATH and read back what those scripts wrote.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "BuildSettings.h"
#include "GameFixture.h"
#include "RunScript.h"
#include "app/Program.h"
#include "app/SoundBank.h"
#include "app/Theme.h"
#include "app/window/AdOverlay.h"
#include "app/window/DesktopDevice.h"
#include "app/window/Fonts.h"
#include "app/window/FrameState.h"
#include "app/window/MixerAudio.h"
#include "app/window/PictureDecoder.h"
#include "app/window/Renderer.h"
#include "app/window/Screenshot.h"
#include "game/Words.h"
#include "platform/FrameList.h"
#include "platform/SimulatedAds.h"
#include "platform/Strings.h"

namespace surati::testing {
namespace {

using platform::Vec2;

// Repeats are dropped even when they are not adjacent, and the clips that stay keep the order of
// their first appearance.
TEST(Sound, AClipStartsOncePerFrame) {
    // Going back to the menu clicks four times in one frame.
    EXPECT_EQ(window::oncePerFrame({"Click", "Click", "Write", "Click", "Coin", "Write"}),
              (std::vector<std::string>{"Click", "Write", "Coin"}));
    EXPECT_TRUE(window::oncePerFrame({}).empty());
}

// The canvas is 1080 x 1920 units with its origin in the middle and y upwards. Here the scale is
// 960 / 1920 = 0.5, which leaves bars of (1000 - 540) / 2 = 230 pixels on the left and right.
TEST(Letterbox, PointerEventsBecomeTheFramesPressAndRelease) {
    // A 1000 x 960 window: the canvas is 540 wide in the middle.
    auto at = [](float mx, float my) {
        return platform::windowToCanvas(1000, 960, 1000, 960, mx, my);
    };
    using window::PointerStep;
    {
        // A click within one frame: press and release at the mapped point.
        platform::Input in;
        EXPECT_EQ(window::pointerEvent(in, true, at(500, 480)), PointerStep::Delivered);
        // x = (635 - 230) * 2 - 540 = 270 and y = 960 - 240 * 2 = 480. The press keeps its own
        // point, so a drag within one frame has two different ends.
        EXPECT_EQ(window::pointerEvent(in, false, at(635, 240)), PointerStep::Delivered);
        EXPECT_TRUE(in.pressed && in.released);
        EXPECT_EQ(in.pressPosition, (Vec2{0, 0}));
        EXPECT_EQ(in.releasePosition, (Vec2{270, 480}));
    }
    {
        // In the bars nothing is delivered, press or release.
        platform::Input in;
        // The canvas covers x from 230 to 770, so 100 falls in the left bar and 990 in the right
        // one.
        EXPECT_EQ(window::pointerEvent(in, true, at(100, 480)), PointerStep::Ignored);
        EXPECT_EQ(window::pointerEvent(in, false, at(990, 10)), PointerStep::Ignored);
        EXPECT_FALSE(in.pressed || in.released);
    }
    {
        // A second tap before the next frame waits for a frame of its own.
        platform::Input in;
        window::pointerEvent(in, true, at(500, 480));
        window::pointerEvent(in, false, at(500, 480));
        // The input holds one press and one release. FrameFirst means that the event was not
        // stored: the caller has to run a frame, clear the events and deliver it again, as the
        // lines below do.
        EXPECT_EQ(window::pointerEvent(in, true, at(300, 100)), PointerStep::FrameFirst);
        EXPECT_EQ(window::pointerEvent(in, false, at(300, 100)), PointerStep::FrameFirst);
        EXPECT_EQ(in.pressPosition, (Vec2{0, 0})) << "the first tap was overwritten";
        in.clearEvents();
        EXPECT_EQ(window::pointerEvent(in, true, at(300, 100)), PointerStep::Delivered);
        // The mapping written out for (300, 100): x = 70 * 2 - 540 = -400 and y = 960 - 200 = 760.
        EXPECT_EQ(in.pressPosition, (Vec2{(300 - 230) * 2 - 540.f, 960 - 100 * 2.f}));
    }
}

// ---- Fonts --------------------------------------------------------------------------------------
std::string codes(const std::u32string& s) {
    // Code points in hexadecimal, so a failure names letters that a terminal may be unable to
    // show. An empty input gives an empty string, which the callers compare with "".
    std::ostringstream out;
    for (char32_t c : s) out << "U+" << std::hex << static_cast<unsigned>(c) << ' ';
    return out.str();
}

class GlyphCoverage : public GameFixture {};

TEST_F(GlyphCoverage, EveryTextTheGameShowsHasItsGlyphs) {
    std::ostringstream err;
    auto fonts = window::Fonts::open(err);
    ASSERT_TRUE(fonts) << err.str();
    std::vector<std::string> texts;
    for (std::string_view w : wordList()) {
        texts.emplace_back(w);
        // A face may hold one case of a letter and lack the other, so both forms of each word are
        // checked.
        texts.push_back(platform::toUpper(w));
    }
    for (std::string_view l : alphabet()) texts.emplace_back(l);
    // What the game writes at run time: levels, balances, prices and prizes.
    for (const char* t :
         {"Lv. 1", "Lv. 415", "+2", "+20", "-15", "-40", "0123456789", "×", "<", "+", "-"})
        texts.emplace_back(t);
    startGame();
    // Counts the scene's texts so that an empty walk cannot pass: with no texts collected, the
    // loop over them would have nothing to fail on.
    std::size_t fromScene = 0;
    for (const platform::Node& n : engine->scene().drawOrder()) {
        if (const platform::TextElement* t = n.text(); t && !t->text.empty()) {
            texts.push_back(t->text);
            ++fromScene;
        }
    }
    EXPECT_GT(fromScene, 30u) << "the scene's texts were not walked";
    // The window's own: the advert card.
    window::AdOverlay overlay;
    for (const platform::Node& n : overlay.scene().drawOrder())
        if (const platform::TextElement* t = n.text(); t && !t->text.empty())
            texts.push_back(t->text);
    texts.emplace_back("ვიდეო");
    for (const std::string& t : texts) {
        // The regular and the bold face are separate sources of glyphs, so each text is looked up
        // in both.
        EXPECT_EQ(codes(fonts->missing(t)), "") << t;
        EXPECT_EQ(codes(fonts->missing(t, true)), "") << t << " (bold)";
    }
    // And the check does see a letter no face has.
    EXPECT_EQ(fonts->missing("a\U000E0100b"), U"\U000E0100");
}

TEST(Fonts, AMissingFontIsOneClearLine) {
    std::filesystem::path empty = makeTempDir();
    std::ostringstream err;
    EXPECT_EQ(window::Fonts::open(err, {empty}), nullptr);
    std::string said = err.str();
    EXPECT_NE(said.find("font"), std::string::npos) << said;
    // Exactly one newline: the message is neither cut into several lines nor repeated for each
    // font that was looked for.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    std::filesystem::remove_all(empty);
}

TEST(Fonts, FitsTheLargestSizeThatFitsAndWrapsAtSpaces) {
    std::ostringstream err;
    auto fonts = window::Fonts::open(err);
    ASSERT_TRUE(fonts) << err.str();
    // Fits the text in the regular face and checks what must hold for any result: no line is wider
    // than the box, and the lines stacked at the face's line height are no taller. The result goes
    // back so that sizes can be compared.
    auto fit = [&](const char* text, int maxPx, int w, int h) {
        platform::FittedText f = platform::fitText(*fonts, text, maxPx, w, h, false);
        EXPECT_TRUE(f.fits) << text;
        for (float lw : f.widths) EXPECT_LE(lw, w) << text;
        EXPECT_LE(static_cast<float>(f.lines.size()) * f.metrics.height, h) << text;
        return f;
    };
    // Room to spare: drawn at the largest size.
    EXPECT_EQ(fit("Lv. 12", 40, 800, 200).px, 40);
    // A narrow box makes it smaller; a larger box never makes it smaller.
    int narrow = fit("ფორთოხალი", 80, 200, 200).px;
    int wide = fit("ფორთოხალი", 80, 400, 200).px;
    EXPECT_LT(narrow, 80);
    // Not strictly greater, because a wider box may still be limited by its height.
    EXPECT_GE(wide, narrow);
    // Two words in a tall box go on two lines rather than shrink.
    platform::FittedText two = fit("სხვა თამაშები", 60, 300, 300);
    // The same width with a height of only 80: two lines would have 40 each, so the text is
    // expected on one line, at a smaller size than in the tall box.
    platform::FittedText one = fit("სხვა თამაშები", 60, 300, 80);
    EXPECT_GT(two.px, one.px);
    EXPECT_EQ(two.lines.size(), 2u);
    EXPECT_EQ(one.lines.size(), 1u);
    // A line as drawn is as wide as measured and as tall as the face's line.
    SDL_Surface* line = fonts->renderLine("სხვა", 40, false);
    ASSERT_TRUE(line);
    // The measured width is a float and is cut to whole pixels for the comparison with the
    // surface.
    EXPECT_EQ(line->w, static_cast<int>(fonts->width("სხვა", 40, false)));
    EXPECT_EQ(line->h, static_cast<int>(fonts->line(40, false).height));
    platform::Ink ink = fonts->ink("სხვა", 40, false);
    // The ink is measured from the top of the line, so these two bounds place the letters strictly
    // inside the line's height.
    EXPECT_GT(ink.top, 0.f);
    EXPECT_LT(ink.bottom, line->h);
    SDL_FreeSurface(line);
    // Nothing to draw is not an error: empty text gives no surface at all, while a space can be
    // measured and has empty ink.
    EXPECT_EQ(fonts->renderLine("", 40, false), nullptr);
    EXPECT_TRUE(fonts->ink(" ", 40, false).empty());
}

// ---- Screenshots --------------------------------------------------------------------------------
// Pixels of a drawn screen, read by canvas point.
struct Shot {
    // Null until a test stores a rendered surface here. The destructor frees it, so nobody else
    // may.
    SDL_Surface* s = nullptr;
    ~Shot() {
        if (s) SDL_FreeSurface(s);
    }
    // Works only for a shot at the canvas's own size, where one unit is one pixel. (0, 0) reads
    // pixel (540, 960). The clamp is needed at the far edges: x = 540 gives 1080, one past the
    // last column, and becomes 1079.
    SDL_Color at(Vec2 p) const {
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
        // Takes every second unit in both directions, so a 100 x 40 rectangle gives 50 * 20 = 1000
        // samples and the callers' limits count samples, not pixels. A sample counts when its
        // three channel differences add up to more than 60, which leaves out slight shading.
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
        // Each channel is cut to 8 levels, so small gradients fall together: (255, 128, 0) becomes
        // 7 * 64 + 4 * 8 + 0 = 480. A flat plate gives one or a few values.
        std::set<int> seen;
        for (float y = r.bottom; y < r.bottom + r.height; y += 4.f)
            for (float x = r.left; x < r.left + r.width; x += 4.f) {
                SDL_Color p = at({x, y});
                seen.insert((p.r / 32) * 64 + (p.g / 32) * 8 + p.b / 32);
            }
        return seen.size();
    }
};

SDL_Color bytes(platform::Color c) {
    // Scales 0..1 to 0..255 and drops the fraction, so 0.5 becomes 127. The colour's own alpha is
    // ignored, which means that a translucent node's colour is compared as if it were opaque.
    return {static_cast<Uint8>(c.r * 255), static_cast<Uint8>(c.g * 255),
            static_cast<Uint8>(c.b * 255), 255};
}

// Joins the fixture's running game to an offscreen renderer. The pictures are the real assets, so
// the tests see what a player would, and the helpers below move nodes directly where a button's
// path is not what is being tested.
class Screens : public GameFixture {
  protected:
    void SetUp() override {
        pictures = platform::Pictures(findAssets());
        std::ostringstream err;
        shooter = window::Screenshot::create(err);
        ASSERT_TRUE(shooter) << err.str();
    }
    // The game screen in front, as the play button leaves it.
    void showGame() {
        // 1300 units to the side is out of view, since the canvas reaches only 540 from its
        // middle.
        find("BgMenu").setLocalPosition({-1300, 0});
        find("BgGame").setLocalPosition({0, 0});
        seconds(2);
    }
    void open(const char* panel) {
        // The panel and the dark backdrop are separate nodes, so both have to be brought in, and a
        // test that opens several panels has to move each one away again.
        find(panel).setWorldPosition({0, 0});
        find("BackgraundDark").setWorldPosition({0, 0});
        seconds(0.5);  // the backdrop fades in and the panel settles
    }
    // Renders the present state without advancing time. The name matters only when SURATI_SHOT_DIR
    // is set: the shot is then also saved there for a person to look at.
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
            // A failed ASSERT leaves this helper, not the test that called it, so the test goes on
            // to its next statement.
            ASSERT_TRUE(n && n.visible()) << name;
            platform::Rect r = n.worldRect();
            // The background is read 2 units outside the lower left corner. That point must lie on
            // the same plate as the text, or the text's own background would be counted as drawn
            // letters.
            SDL_Color around = shot.at({r.left - 2, r.bottom - 2});
            EXPECT_GT(shot.differing(r, around), 20) << name << " \"" << n.getText() << "\"";
            // The pixel count alone would accept the placeholder box that many fonts draw for an
            // unknown letter.
            EXPECT_EQ(codes(shooter->fonts().missing(n.getText())), "") << name;
        }
    }
    // Every visible text on the canvas reads at 36 units or more.
    void expectReadableTexts() {
        for (const platform::Node& n : engine->scene().drawOrder()) {
            const platform::TextElement* t = n.text();
            platform::Rect r = n.worldRect();
            // Texts that are hidden or whose centre is off the canvas are passed over, so a test
            // has to bring a screen into view before this check covers it.
            if (!t || t->text.empty() || !n.visible() || !platform::onCanvas(r.center())) continue;
            // Repeats the fitting with the node's own largest size and box. The box is rounded
            // down, so the size found here is not helped by a fraction of a unit.
            platform::FittedText f =
                platform::fitText(shooter->fonts(), t->text, static_cast<int>(t->maxSize),
                                  std::floor(r.width), std::floor(r.height), t->bold);
            EXPECT_TRUE(f.fits) << n.path();
            EXPECT_GE(f.px, 36) << n.path() << " \"" << t->text << "\"";
        }
    }
    std::unique_ptr<window::Screenshot> shooter;
};

TEST_F(Screens, TheMenuShowsItsTitleAndButtons) {
    startGame();
    seconds(1);
    auto shot = shoot("menu");
    expectReadableTexts();
    platform::Node play = find("PlayButton");
    // The play button's plate is its colour, and its label is drawn on it.
    SDL_Color plate = shot->at({play.worldRect().left + 30, play.worldRect().center().y});
    // The sample is 30 units in from the left edge, away from the label, and the red channel alone
    // is compared.
    EXPECT_LT(std::abs(plate.r - bytes(play.image()->color).r), 40);
    expectTextsDrawn(*shot, {"Title", "Subtitle"});
    for (const char* b : {"PlayButton", "RateButton", "OtherGamesButton", "ExitButton"}) {
        platform::Node button = find(b);
        // The label is compared with the button's own colour, not with a sampled point, because
        // the plate behind it is known.
        EXPECT_GT(shot->differing(button.child("Label").worldRect(), bytes(button.image()->color)),
                  20)
            << b;
    }
}

TEST_F(Screens, LevelOneShowsItsPictureLabelTilesAndCover) {
    startGame();
    showGame();
    auto covered = shoot("level1");
    expectReadableTexts();
    expectTextsDrawn(*covered, {"NumberQ", "ScoreText", "VandakBaceluqanakyText"});
    platform::Rect picture = gc().Nkary.worldRect();
    // Closed: the cover cells hide the picture; each cell is drawn in its colour.
    for (int i = 0; i < 25; ++i) {
        // Level one closes the picture with 25 of the cells, while level 31 uses all kCellCount of
        // them.
        platform::Node cell = gc().Vandak2[i];
        ASSERT_TRUE(cell.visible()) << i;
        SDL_Color c = covered->at(cell.worldRect().center());
        SDL_Color want = bytes(cell.image()->color);
        // The three differences are added together, so the limit of 90 allows about 30 a channel
        // for the shading of the cell's art.
        EXPECT_LT(std::abs(c.r - want.r) + std::abs(c.g - want.g) + std::abs(c.b - want.b), 90)
            << "cell " << i;
    }
    // Every tile shows its letter.
    for (int i = 0; i < kTileCount; ++i) {
        platform::Node text = gc().Klavyaturan[i].child("Text");
        EXPECT_GT(covered->differing(text.worldRect(), bytes(gc().Klavyaturan[i].image()->color)),
                  20)
            << "tile " << i << " " << text.getText();
    }
    // Uncovered, the level's picture fills its place with many colours.
    if (gc().Nkary.image()->picture.empty()) GTEST_SKIP() << "the level pictures are not made yet";
    // The cells are hidden by hand, which uncovers the picture without solving the level or
    // bringing up the success banner.
    for (platform::Node& cell : gc().Vandak2) cell.hide();
    frame();
    auto open = shoot("level1-open");
    EXPECT_GT(open->colours(picture), 8u);
}

TEST_F(Screens, LevelThirtyOneHasSixBySixCells) {
    // The stored number counts from zero, so 30 is the level that the label calls 31. It has to be
    // set before startGame, which deals the level.
    prefs.setInt(keys::NumberQ, 30);
    startGame();
    showGame();
    auto shot = shoot("level31");
    expectTextsDrawn(*shot, {"NumberQ"});
    EXPECT_EQ(gc().NumberQ.getText(), "Lv. 31");
    platform::Rect grid = gc().VandakOpshi2.worldRect();
    for (int i = 0; i < kCellCount; ++i) {
        platform::Rect r = gc().Vandak2[i].worldRect();
        // Six cells share the grid's width exactly, 800 / 6 = 133.33 units, so their edges do not
        // fall on whole units.
        EXPECT_NEAR(r.width, grid.width / 6, 0.5f) << i;
        SDL_Color c = shot->at(r.center());
        SDL_Color want = bytes(gc().Vandak2[i].image()->color);
        EXPECT_LT(std::abs(c.r - want.r) + std::abs(c.g - want.g) + std::abs(c.b - want.b), 90)
            << "cell " << i;
    }
}

// Closed cells of a 6 x 6 grid, each 133 1/3 units across, leave no seam
// where the picture under them would show through.
TEST_F(Screens, ClosedCellsLeaveNoSeamsOverThePicture) {
    prefs.setInt(keys::NumberQ, 30);
    startGame();
    showGame();
    // With no picture the node is a plain rectangle in its colour. Red underneath and blue on top
    // make anything that shows through visible in a single channel.
    gc().Nkary.image()->picture.clear();
    gc().Nkary.image()->color = platform::Color{1.f, 0.f, 0.f, 1.f};
    for (platform::Node& cell : gc().Vandak2)
        cell.image()->color = platform::Color{0.f, 0.f, 1.f, 1.f};
    frame();
    // The canvas's own size, and the sizes of windows and phones.
    for (auto [w, h] : {std::pair{1080, 1920}, {540, 960}, {400, 711}, {1170, 2532}}) {
        // The sizes put the cells' edges between pixels: at 400 x 711 the scale is about 0.370, so
        // a cell is about 49.4 pixels across and its neighbour starts within a pixel.
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Shot shot;
        shot.s = shooter->render(*engine, nullptr, w, h);
        ASSERT_TRUE(shot.s);
        platform::Viewport px =
            platform::canvasToPixels(platform::fitCanvas(w, h), gc().VandakOpshi2.worldRect());
        int red = 0;
        // The outer 3 pixels are left out: the grid's own border is not a seam between two cells.
        for (int y = static_cast<int>(px.y) + 3; y < static_cast<int>(px.y + px.h) - 3; ++y)
            for (int x = static_cast<int>(px.x) + 3; x < static_cast<int>(px.x + px.w) - 3; ++x) {
                Uint32 v = static_cast<const Uint32*>(shot.s->pixels)[y * (shot.s->pitch / 4) + x];
                // The red byte of an ARGB8888 word. A pixel that mixes in a tenth of the red
                // picture has about 25 and passes, while one that is half red has about 127 and
                // counts.
                red += ((v >> 16) & 0xFF) > 40;
            }
        EXPECT_EQ(red, 0) << "pixels of the picture between closed cells";
    }
}

// On a tall phone, a wide window or mid-slide between the menu and the game,
// the backgrounds reach every edge: no pixel of the bars is left.
TEST_F(Screens, BackgroundsReachEveryEdgeOfAnyScreenAndScreensSlideWithNoGap) {
    startGame();
    seconds(1);
    std::string moment;
    // Counts fully black pixels outside the level picture at the given size. The bars are black,
    // so a background that stops short of an edge leaves many of them. Only an exact zero in all
    // three colours counts, and alpha is masked off.
    auto black = [&](int w, int h) {
        Shot shot;
        shot.s = shooter->render(*engine, nullptr, w, h);
        if (const char* dir = std::getenv("SURATI_SHOT_DIR"))
            IMG_SavePNG(shot.s, (std::filesystem::path(dir) / (moment + "-" + std::to_string(w) +
                                                               "x" + std::to_string(h) + ".png"))
                                    .c_str());
        const platform::Viewport picture =
            platform::canvasToPixels(platform::fitCanvas(w, h), gc().PicsGameObj.worldRect());
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (x >= picture.x && x < picture.x + picture.w && y >= picture.y &&
                    y < picture.y + picture.h)
                    continue;  // a level picture may have black ink of its own
                Uint32 v = static_cast<const Uint32*>(shot.s->pixels)[y * (shot.s->pitch / 4) + x];
                n += (v & 0xFFFFFF) == 0;
            }
        return n;
    };
    // Taller than the canvas, wider, the same shape, and much wider. At 540 x 1170 the canvas is
    // 960 pixels high, which leaves (1170 - 960) / 2 = 105 above and below for the background to
    // fill.
    const std::pair<int, int> shapes[] = {{540, 1170}, {800, 500}, {540, 960}, {1400, 700}};
    auto everyShape = [&](const char* now) {
        // The moment goes into both the failure message and the saved file's name, so it is set
        // before the first shape is drawn.
        moment = now;
        for (auto [w, h] : shapes) EXPECT_EQ(black(w, h), 0) << moment << " on " << w << " x " << h;
    };
    everyShape("the menu");
    click("Play");
    frames(6);  // the two screens half-way
    // These two bounds prove that the slide is still under way. Were it quicker or slower, the
    // test would stop here and not pass on a screen that stands still.
    ASSERT_GT(find("BgGame").worldPosition().x, 100.f);
    ASSERT_LT(find("BgGame").worldPosition().x, 1200.f);
    everyShape("sliding to the game");
    seconds(1);
    everyShape("the game");
    aao().Advice();
    seconds(1);
    everyShape("a panel open");
}

// Solved: the ribbon leaves the uncovered picture whole, and no tile left on
// the keyboard reaches above the success banner.
TEST_F(Screens, TheSolvedPictureStaysInViewAndNothingPeeksAboveTheBanner) {
    for (int level : {0, 5, 30}) {
        SCOPED_TRACE(level);
        prefs.setInt(keys::NumberQ, level);
        startGame();
        showGame();
        // The loop walks a copy of the answer, so it does not depend on the game leaving its
        // shared list unchanged while the taps are handled.
        for (int t : std::vector<int>(GameController::tar)) {
            tapAt(gc().Klavyaturan[t].worldRect().center());
            frames(2);
        }
        seconds(1.5);
        ASSERT_TRUE(gc().win);
        const platform::Rect picture = gc().Nkary.worldRect(),
                             ribbon = aao().RightImage.worldRect();
        EXPECT_TRUE(aao().RightImage.visible());
        // y grows upwards, so bottom + height is the ribbon's top edge, and it may touch the
        // picture's lower edge but not pass it.
        EXPECT_LE(ribbon.bottom + ribbon.height, picture.bottom)
            << "the ribbon is over the picture";
        const platform::Rect banner = find("Right").worldRect();
        for (const platform::Node& tile : gc().Klavyaturan) {
            // A tile that the game has hidden keeps its rectangle, so it has to be skipped here or
            // it would be measured as if it were drawn.
            if (!tile.visible()) continue;
            const platform::Rect r = tile.worldRect();
            EXPECT_LE(r.bottom + r.height, banner.bottom + banner.height) << tile.name();
        }
    }
}

// A plate cut in nine shows no line where its slices meet, at any scale.
TEST_F(Screens, PlatesCutInNineShowNoLineWhereTheirSlicesMeet) {
    startGame();
    showGame();
    const platform::Rect plate = find("AdviceButton").worldRect();
    for (auto [w, h] : {std::pair{1080, 1920}, {540, 960}, {540, 1170}, {400, 711}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Shot shot;
        shot.s = shooter->render(*engine, nullptr, w, h);
        ASSERT_TRUE(shot.s);
        const platform::Viewport px = platform::canvasToPixels(platform::fitCanvas(w, h), plate);
        // Across each side of the face, under the label and above the rounded
        // corners, where the slices meet: the same colour all along.
        const int y = static_cast<int>(px.y + px.h * 0.8f);
        int worst = 0;
        // Parts of the width: from 7% to 30% and from 70% to 93%. The gap between them leaves out
        // the label, whose letters would look like jumps in colour.
        for (auto [from, to] : {std::pair{0.07f, 0.3f}, {0.7f, 0.93f}}) {
            SDL_Color last{};
            for (int x = static_cast<int>(px.x + px.w * from); x < px.x + px.w * to; ++x) {
                Uint32 v = static_cast<const Uint32*>(shot.s->pixels)[y * (shot.s->pitch / 4) + x];
                SDL_Color c;
                SDL_GetRGBA(v, shot.s->format, &c.r, &c.g, &c.b, &c.a);
                // The first pixel of each band has no neighbour to its left. Without this test it
                // would be compared with the black that `last` starts from.
                if (x > static_cast<int>(px.x + px.w * from))
                    worst = std::max(worst, std::abs(c.r - last.r) + std::abs(c.g - last.g) +
                                                std::abs(c.b - last.b));
                last = c;
            }
        }
        // The largest step between two neighbours, summed over three channels, so about 8 a
        // channel is still taken for the plate's own shading.
        EXPECT_LT(worst, 24);
    }
}

TEST_F(Screens, AnOpenPanelDarkensTheGameAndShowsItsTexts) {
    startGame();
    showGame();
    auto before = shoot("game-before-panel");
    Vec2 outside{0, -880};  // below the panel, on the game screen
    open("HushumMenu");
    auto shot = shoot("panel-hints");
    expectReadableTexts();
    SDL_Color b = before->at(outside), a = shot->at(outside);
    // Compared at one point in both shots, where the panel does not reach, so the whole difference
    // comes from the backdrop. It has to be more than 60 over the three channels.
    EXPECT_LT(a.r + a.g + a.b, b.r + b.g + b.b - 60) << "the backdrop does not darken the game";
    platform::Node panel = find("HushumMenu");
    for (const char* path : {"Title", "HelpAddLetterButton/Label", "HelpAddLetterButton/Price",
                             "GetWindowButton/Label", "CloseButton/Label"}) {
        platform::Node n = panel.child(path);
        ASSERT_TRUE(n) << path;
        platform::Rect r = n.worldRect();
        // Each text is compared with its own surroundings, since the title, the buttons and the
        // price stand on different plates.
        EXPECT_GT(shot->differing(r, shot->at({r.left - 2, r.bottom - 2})), 20) << path;
    }
}

TEST_F(Screens, EveryPanelDraws) {
    startGame();
    showGame();
    for (const char* name : {"AvelacnelAlmazner", "NoInternet", "AdsNotLoaded", "ReytingPlease"}) {
        open(name);
        auto shot = shoot(std::string("panel-") + name);
        expectReadableTexts();
        platform::Node title = find(name).child("Title");
        platform::Rect r = title.worldRect();
        EXPECT_GT(shot->differing(r, shot->at({r.left - 2, r.bottom - 2})), 20) << name;
        // Out of the way before the next panel opens, or its texts would be checked and drawn
        // together with the next one's.
        find(name).setWorldPosition({1300, 0});
    }
    find("BackgraundDark").setWorldPosition({-1300, 0});
}

TEST_F(Screens, SpelledLettersTheSuccessBannerAndTheVictoryScreen) {
    prefs.setInt(keys::NumberQ, 414);  // the last level, so the advance ends the game
    startGame();
    showGame();
    std::vector<int> tar = GameController::tar;
    // With a single letter the first tap would already solve the level, and there would be no
    // half-spelled word to look at.
    ASSERT_GE(tar.size(), 2u);
    // One letter in: the first slot shows it, white on the dark slot.
    tapAt(gc().Klavyaturan[tar[0]].worldRect().center());
    seconds(0.3);
    auto one = shoot("one-letter");
    platform::Node slot = gc().CurrSymbols[0];
    // tar holds tile numbers in spelling order, so its first entry names the letter that must
    // appear in the first slot.
    ASSERT_EQ(slot.child("Text").getText(), tileLetter(tar[0]));
    EXPECT_GT(one->differing(slot.child("Text").worldRect(), bytes(slot.image()->color)), 10);
    // The rest of the word: the right answer brings the success banner up.
    for (std::size_t j = 1; j < tar.size(); ++j) {
        tapAt(gc().Klavyaturan[tar[j]].worldRect().center());
        // Two frames between taps let the game handle each one before the next arrives.
        frames(2);
    }
    seconds(1.5);
    ASSERT_TRUE(gc().win);
    auto win = shoot("success");
    expectReadableTexts();
    expectTextsDrawn(*win, {"Prize"});
    platform::Node next = find("NextButton");
    EXPECT_GT(win->differing(next.child("Label").worldRect(), bytes(next.image()->color)), 20);
    for (platform::Node& s : gc().CurrSymbols)
        EXPECT_GT(win->differing(s.child("Text").worldRect(), bytes(s.image()->color)), 10);
    // The advance from the last level: the victory screen.
    click("NextTeam");
    seconds(4);
    auto victory = shoot("victory");
    expectReadableTexts();
    expectTextsDrawn(*victory, {"VictoryTitle", "VictoryText"});
    platform::Node cup = find("ChempionImage");
    // Without a picture the cup is a plain shape, which could not reach the count of colours, so
    // it is then left unchecked.
    if (!cup.image()->picture.empty()) {
        EXPECT_GT(victory->colours(cup.worldRect()), 8u);
    }
}

TEST_F(Screens, EveryButtonIsLargeEnoughToTouch) {
    startGame();
    int buttons = 0;
    for (const platform::Node& n : engine->scene().drawOrder()) {
        if (!n.button()) continue;
        ++buttons;
        platform::Rect r = n.worldRect();
        // The drawn rectangle and the touch area are separate sizes on a node, so both are held to
        // the limit of 88 units.
        EXPECT_GE(std::min(r.width, r.height), 88.f) << n.path();
        ASSERT_TRUE(n.hit()) << n.path();
        EXPECT_GE(std::min(n.hit()->w, n.hit()->h), 88.f) << n.path();
    }
    // Guards the loop: a walk that found no buttons would otherwise pass.
    EXPECT_GT(buttons, 15);
}

// ---- The renderer's caches ----------------------------------------------------------------------

TEST_F(Screens, KeepsOneLevelPictureAndFreesWhatIsNoLongerDrawn) {
    startGame();
    showGame();
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    // A software renderer on a plain surface, so the cache can be tested with no window. The block
    // below ends the window::Renderer before SDL's renderer is destroyed, because its textures
    // belong to that one.
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    ASSERT_TRUE(sdl);
    {
        window::Renderer renderer(sdl, engine->pictures(), shooter->fonts());
        platform::Viewport v = platform::fitCanvas(540, 960);
        auto draw = [&] { renderer.draw(shooter->frame(*engine, nullptr, v.scale()), v); };
        // The closed cells are hidden so that the level picture itself is in view and has to be
        // drawn.
        for (platform::Node& cell : gc().Vandak2) cell.hide();
        for (int level = 0; level < 3; ++level) {
            engine->setPicture(gc().Nkary, "Sprites/Teams/" + std::to_string(level));
            draw();
            // The count stays at 1 while the picture changes three times, so loading one level's
            // picture lets go of the one before.
            EXPECT_EQ(renderer.cachedLevelPictures(), 1u) << level;
        }
        open("HushumMenu");
        draw();
        std::size_t withPanel = renderer.cachedTextures();
        find("HushumMenu").setWorldPosition({-1300, 0});
        find("BackgraundDark").setWorldPosition({-1300, 0});
        // Nothing is freed on demand here: the panel's textures leave the cache only because they
        // go undrawn for many frames in a row.
        for (int i = 0; i < 400; ++i) draw();
        EXPECT_LT(renderer.cachedTextures(), withPanel);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
}

TEST_F(Screens, APictureDecodedSmallForTheFirstFrameIsDecodedAgainWhenDrawnLarger) {
    startGame();
    seconds(1);  // the menu, its background in front
    window::PictureDecoder early;
    // The background is asked for at 270 x 480, the size of the first small frame. The button
    // gives 0 x 0 and comes out at its full 1200 x 360 below.
    early.start(engine->pictures(), {{"Sprites/mainfon", 270, 480}, {"ui/button", 0, 0}});
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    ASSERT_TRUE(sdl);
    {
        window::Renderer renderer(sdl, engine->pictures(), shooter->fonts(), &early);
        auto drawAt = [&](float w, float h) {
            platform::Viewport v = platform::fitCanvas(w, h);
            renderer.draw(shooter->frame(*engine, nullptr, v.scale()), v);
        };
        drawAt(270, 480);
        EXPECT_EQ(renderer.pictureTexture("Sprites/mainfon"), (platform::PixelSize{270, 480}));
        EXPECT_EQ(renderer.pictureTexture("ui/button"), (platform::PixelSize{1200, 360}))
            << "art is cut in nine from its own pixels: never reduced";
        // The renderer takes the decoded picture out of the decoder, so it is handed over once and
        // later sizes have to be decoded by the renderer's side.
        EXPECT_FALSE(early.has("Sprites/mainfon")) << "taken once";
        drawAt(270, 480);
        // A second draw at the same size keeps the small texture: only a larger one is a reason to
        // decode again.
        EXPECT_EQ(renderer.pictureTexture("Sprites/mainfon"), (platform::PixelSize{270, 480}));
        drawAt(1080, 1920);  // the window grew
        EXPECT_EQ(renderer.pictureTexture("Sprites/mainfon"), (platform::PixelSize{1080, 1920}));
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
}

// ---- At rest, nothing is drawn ------------------------------------------------------------------
TEST_F(Screens, TheMenuComesToRest) {
    startGame();
    seconds(3);
    EXPECT_FALSE(window::moving(*engine));
    // A frame list can be compared as a value, so two equal lists mean that drawing again would
    // change nothing on screen.
    platform::FrameList still = shooter->frame(*engine);
    frames(30);
    EXPECT_EQ(shooter->frame(*engine), still);
    find("Subtitle").setText("12");
    // Shows that the comparison does notice a change. Without it, lists that are always equal
    // would pass the test above.
    EXPECT_NE(shooter->frame(*engine), still);
}

// ---- The effects' looks -------------------------------------------------------------------------
class Effects : public GameFixture {};

TEST_F(Effects, MoveWhilePlayingAndComeBackToRest) {
    startGame();
    seconds(2);
    struct Effect {
        const char* what;
        platform::Node node;
    };
    const Effect effects[] = {{"InCoinEffect", gc().InCoinEffect},
                              {"OutCoinEffect", gc().OutCoinEffect},
                              {"PrizeN", gc().PrizeN},
                              {"RightImage", aao().RightImage},
                              {"CountVandak", cover().CountVandak}};
    // The text is given here because no coins are spent in this test, and an amount is needed for
    // the effect to show.
    gc().OutCoinEffect.setText("-15");
    for (const Effect& e : effects) {
        platform::Node n = e.node;
        // Position and size before the first trigger. Each effect must return to exactly these, or
        // repeated plays would let it drift.
        Vec2 home = n.localPosition(), size = n.size();
        GameController::TriggerIn(n);  // the first one enables the animator: it plays
        float length = n.animatorStateLength();
        EXPECT_GT(length, 0.f) << e.what;
        frames(6);
        // Some effects travel and others grow, so a change in either the position or the size
        // counts as movement.
        bool moved = !(n.localPosition() == home) || !(n.size() == size);
        float alpha = n.image() ? n.image()->alpha : n.text()->alpha;
        EXPECT_TRUE(moved) << e.what << " shows nothing while it plays";
        // Only the two coin effects are invisible at rest: their alpha must rise above 0 while
        // they play and be 0 again afterwards.
        bool fades = e.node == gc().InCoinEffect || e.node == gc().OutCoinEffect;
        if (fades) {
            EXPECT_GT(alpha, 0.f) << e.what;
        }
        // A tenth of a second beyond the animation's length, so that rounding to whole frames
        // cannot leave it just short of its end.
        seconds(length + 0.1);
        EXPECT_EQ(n.localPosition(), home) << e.what;
        EXPECT_EQ(n.size(), size) << e.what;
        if (fades) {
            EXPECT_EQ(n.image() ? n.image()->alpha : n.text()->alpha, 0.f) << e.what;
        }
        // A later trigger plays it again.
        GameController::TriggerIn(n);
        frames(6);
        // The second trigger meets an animator that is already enabled, which is another path from
        // the first one, and must still start the movement over.
        EXPECT_TRUE(!(n.localPosition() == home) || !(n.size() == size)) << e.what << " again";
        seconds(length + 0.1);
    }
    EXPECT_FALSE(window::moving(*engine)) << "an effect never comes to rest";
}

// ---- The advert card ----------------------------------------------------------------------------
class AdCard : public Screens {
  protected:
    // The order matters: the network is made first, then the fixture's advert pointers and the
    // engine hook are set, and only then does the game start, so that it finds them in place.
    void SetUp() override {
        Screens::SetUp();
        net = std::make_unique<platform::SimulatedAdNetwork>(
            platform::SimulatedAdSettings{0.0, true, true, "rewardedVideo"});
        firstAds = &net->first();
        secondAds = &net->second();
        onEngine = [this](platform::Engine& e) { net->attach(e); };
        startGame();
        showGame();
    }
    // The add-diamonds video, as its button plays it.
    void playVideo() {
        // The game asks for the video, one frame lets the request go through, and an update of
        // zero seconds raises the card without using up any of its time.
        gc().AlmazMenuAds();
        frame();
        overlay.update(*net, 0.f);
        ASSERT_NE(net->showing(), platform::AdShowing::None);
        ASSERT_TRUE(overlay.cardUp());
    }
    void TearDown() override {
        Screens::TearDown();
        // Last, because firstAds and secondAds point into the network while the base class is
        // taking the game down.
        net.reset();
    }
    std::unique_ptr<platform::SimulatedAdNetwork> net;
    window::AdOverlay overlay;
};

TEST_F(AdCard, CountsDownThenTheVideoPays) {
    int before = prefs.getInt(keys::Almaz);
    playVideo();
    // Drawn over the game, which it darkens; the taps are the card's.
    auto shot = std::make_unique<Shot>();
    shot->s = shooter->render(*engine, &overlay.scene());
    if (const char* dir = std::getenv("SURATI_SHOT_DIR"))
        IMG_SavePNG(shot->s, (std::filesystem::path(dir) / "advert.png").c_str());
    platform::Rect title = overlay.scene().findPath("AdCard/Title").worldRect();
    EXPECT_GT(shot->differing(title, shot->at({title.left - 2, title.bottom - 2})), 20);
    // True means that the card took the tap, so the game must not see it, even though the tap
    // closed nothing.
    EXPECT_TRUE(overlay.release(*net, {0, 0}));
    EXPECT_NE(net->showing(), platform::AdShowing::None) << "a tap off the close button closed it";
    // The steps add up: kVideoSeconds - 1, then 1.1, which ends 0.1 seconds past the video's
    // length. The half before the end proves that it does not pay early.
    overlay.update(*net, window::AdOverlay::kVideoSeconds - 1.f);
    EXPECT_NE(net->showing(), platform::AdShowing::None) << "ended before its time";
    overlay.update(*net, 1.1f);
    seconds(1.5);
    // The card comes down in an update, not when the video ends, so the overlay needs this call
    // before cardUp is read.
    overlay.update(*net, 0.f);
    EXPECT_FALSE(overlay.cardUp());
    EXPECT_EQ(prefs.getInt(keys::Almaz), before + 20);
}

// The add-diamonds panel, caught by the card as it begins to slide away, is
// not seen stopped half-way: the card hides the paused game whole, and the
// panel finishes its slide once the card is gone.
TEST_F(AdCard, HidesThePausedGameWholeAndThePanelFinishesItsSlideAfter) {
    aao().AddAlmaz();
    seconds(1);
    platform::Node panel = find("AvelacnelAlmazner");
    ASSERT_NEAR(panel.worldPosition().x, 0.f, 0.5f);
    gc().AlmazMenuAds();  // from the panel's button: the panel leaves as the video starts
    frame();
    overlay.update(*net, 0.f);
    ASSERT_TRUE(overlay.cardUp());
    auto shot = std::make_unique<Shot>();
    shot->s = shooter->render(*engine, &overlay.scene());
    const SDL_Color card = bytes(theme::kAdCard);
    // One point on the panel as it leaves, one low in the middle and one high on the left. Each
    // must be exactly the card's colour, since even a faint trace of the game would show the
    // stopped slide.
    for (Vec2 p : {Vec2{panel.worldPosition().x, -300.f}, Vec2{0.f, -700.f}, Vec2{-400.f, 600.f}}) {
        SDL_Color c = shot->at(p);
        EXPECT_EQ(std::abs(c.r - card.r) + std::abs(c.g - card.g) + std::abs(c.b - card.b), 0)
            << "the game shows through at " << p.x << ", " << p.y;
    }
    overlay.update(*net, window::AdOverlay::kVideoSeconds + 0.1f);  // watched to the end
    frame();
    overlay.update(*net, 0.f);
    seconds(1);
    EXPECT_FALSE(overlay.cardUp());
    // 1300 is the panel's place out of view. Reaching it shows that the slide was held during the
    // video and then ran to its end.
    EXPECT_FLOAT_EQ(panel.worldPosition().x, 1300.f);
}

TEST_F(AdCard, ClosedEarlyByItsButtonItPaysNothing) {
    int before = prefs.getInt(keys::Almaz);
    playVideo();
    platform::Vec2 close = overlay.scene().findPath("AdCard/Close").worldRect().center();
    EXPECT_TRUE(overlay.release(*net, close));
    seconds(1.5);
    overlay.update(*net, 0.f);
    EXPECT_FALSE(overlay.cardUp());
    EXPECT_EQ(net->showing(), platform::AdShowing::None);
    EXPECT_EQ(prefs.getInt(keys::Almaz), before);
    // With no card up, the overlay answers false to the back key and to taps, which leaves them to
    // the game. Even the close button's old place is free again.
    EXPECT_FALSE(overlay.back(*net)) << "the back key is the game's again";
    EXPECT_FALSE(overlay.release(*net, close));
}

TEST_F(AdCard, TheBackKeyClosesIt) {
    int before = prefs.getInt(keys::Almaz);
    playVideo();
    EXPECT_TRUE(overlay.back(*net));
    seconds(1.5);
    overlay.update(*net, 0.f);
    EXPECT_FALSE(overlay.cardUp());
    EXPECT_EQ(prefs.getInt(keys::Almaz), before);
}

// ---- The runner's screenshot --------------------------------------------------------------------
TEST(ScreenshotCommand, WritesTheScreenAsAPng) {
    std::filesystem::path dir = makeTempDir();
    std::filesystem::path file = dir / "menu.png";
    // The script runs in a data folder of its own, so no earlier progress changes the screen. The
    // thirty frames let the menu appear before the shot.
    ScriptRun run = runScript("frames 30\nscreenshot " + file.string() + "\n", dir / "data");
    EXPECT_EQ(run.status, 0) << run.err;
    SDL_Surface* png = IMG_Load(file.c_str());
    ASSERT_TRUE(png) << IMG_GetError();
    EXPECT_EQ(png->w, 1080);
    EXPECT_EQ(png->h, 1920);
    SDL_FreeSurface(png);

    ScriptRun bad = runScript("screenshot\n", dir / "data");
    // Both a missing file name and a path that cannot be written end the script with status 2, so
    // a caller can tell them from success.
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("screenshot takes a file"), std::string::npos) << bad.err;
    ScriptRun unwritable =
        runScript("screenshot " + (dir / "no/such/dir.png").string() + "\n", dir / "data");
    EXPECT_EQ(unwritable.status, 2);
    std::filesystem::remove_all(dir);
}

// ---- Sound --------------------------------------------------------------------------------------
// The mixer writes what it plays to a file through SDL's disk driver.
TEST(Sound, AClipPlaysThroughTheMixer) {
    std::filesystem::path dir = makeTempDir();
    std::filesystem::path out = dir / "mixed.raw";
    // SDL reads both variables when the audio is opened, so they have to be set before
    // MixerAudio::open. They are removed afterwards so that later tests get the usual driver.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    {
        std::ostringstream err;
        window::MixerAudio audio(err);
        ASSERT_TRUE(audio.open()) << err.str();
        audio.play(clipNamed("Click"));
        // Real time, not simulated: the mixer runs on its own thread and needs a moment to write
        // the clip. The block then closes the audio before the file is read.
        SDL_Delay(400);
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    std::ifstream in(out, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    int peak = 0;
    // Two bytes make one signed 16-bit sample, the low byte first: E8 03 gives 1000. The condition
    // i + 1 leaves out an odd byte at the end.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        auto v = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8));
        // Widened to int before abs, so that -32768 has a positive counterpart.
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    EXPECT_GT(bytes.size(), 0u);
    EXPECT_GT(peak, 1000) << "the click was not heard";
    std::filesystem::remove_all(dir);
}

// ---- Links --------------------------------------------------------------------------------------
TEST(Links, OnlyTheGamesOwnLinksOpen) {
    std::string rate = std::string("market://details?id=") + settings::kStoreId;
    std::string web = std::string("https://") + settings::kStoreHost;
    struct Case {
        std::string url;
        bool allowed;
    };
    // The match has to be exact. A good link with something added is refused, and so are spaces,
    // quotes and shell signs in an otherwise correct address, another app's number, other schemes
    // and an empty string.
    const Case cases[] = {
        {rate, true},
        {web + "/store/apps/developer?id=" + settings::kDeveloperId, true},
        {web + "/store/apps/details?id=" + settings::kStoreId, true},
        {rate + "&x=1", false},
        {"market://details?id=other.app", false},
        {"https://elsewhere.example/store/apps/developer?id=x", false},
        {web + "/store/apps/developer?id=x y", false},
        {web + "/store/apps/developer?id=$(reboot)", false},
        {web + "/store/apps/developer?id=x'\"", false},
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(window::allowedLink(c.url), c.allowed) << c.url;
    // The store app's link becomes the web page of the same app, while a link that is already a
    // web page comes back unchanged.
    EXPECT_EQ(window::webPageFor(rate), web + "/store/apps/details?id=" + settings::kStoreId);
    EXPECT_EQ(window::webPageFor(web + "/store/apps/x"), web + "/store/apps/x");
}

// Stand-ins for the desktop's tools, first on the PATH, note what they were asked.
class DesktopLinks : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = makeTempDir();
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        // The folder goes in front of the old path, so the scripts are found before any real tool,
        // while ordinary commands such as ls and sleep still work.
        setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
        tool("xdg-open", "printf '%s\\n' \"$@\" >> '" + (dir / "opened").string() + "'");
    }
    void TearDown() override {
        setenv("PATH", oldPath.c_str(), 1);
        std::filesystem::remove_all(dir);
    }
    void tool(const std::string& name, const std::string& body) {
        // Writes over an earlier script of the same name, which is how a test changes a tool's
        // answer midway. The stream closes at the end of the line, because Linux refuses to run a
        // file that is still open for writing.
        std::ofstream(dir / name) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(dir / name, std::filesystem::perms::owner_all);
    }
    std::string opened(window::DesktopDevice& device) {
        // Waits up to 100 * 20 ms = 2 seconds for the opener. The shell creates the file before it
        // writes to it, so another 50 ms is left for the text to arrive.
        for (int i = 0; i < 100 && !std::filesystem::exists(dir / "opened"); ++i) SDL_Delay(20);
        SDL_Delay(50);
        device.reap();
        std::stringstream s;
        s << std::ifstream(dir / "opened").rdbuf();
        // Removed after reading, so the next call waits for a new link and does not return this
        // one again.
        std::filesystem::remove(dir / "opened");
        return s.str();
    }
    std::filesystem::path dir;
    std::string oldPath;
    platform::HeadlessDevice network;
    std::ostringstream err;
};

TEST_F(DesktopLinks, TheRateLinkFallsBackToTheStorePageWithoutAStoreApp) {
    window::DesktopDevice device(network, err);
    std::string rate = std::string("market://details?id=") + settings::kStoreId;
    tool("xdg-mime", "exit 0");  // no handler for market: links
    device.openLink(rate);
    EXPECT_EQ(opened(device), window::webPageFor(rate) + "\n");
    // A printed name means that some program handles store links, so the link is passed on as it
    // is.
    tool("xdg-mime", "echo store-app.desktop");
    device.openLink(rate);
    EXPECT_EQ(opened(device), rate + "\n");
    // A link the game did not make opens nothing, and says so.
    device.openLink("https://elsewhere.example/x");
    // The absence of a file proves something only after a pause in which an opener would have run.
    SDL_Delay(100);
    EXPECT_FALSE(std::filesystem::exists(dir / "opened"));
    EXPECT_NE(err.str().find("not opening"), std::string::npos) << err.str();
    EXPECT_TRUE(device.hasNetwork());
    network.setNetwork(false);
    EXPECT_FALSE(device.hasNetwork()) << "the network is the program's device's";
}

// Children of this process that have ended and that nobody has waited for.
int zombieChildren() {
    int zombies = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        // Only process folders have such a file. For every other entry the read fails and the loop
        // moves on, as it does for a process that ends during the walk.
        std::ifstream stat(e.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // The command's name stands in brackets and may itself hold spaces or brackets, so the
        // fields are read after the last one: "41 (a) b) Z 7" leaves "Z 7", the state and the
        // parent.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        long ppid = 0;
        rest >> state >> ppid;
        if (ppid == ::getpid() && state == 'Z') ++zombies;
    }
    return zombies;
}

TEST_F(DesktopLinks, HelpersRunOffTheFrameLoopInheritNothingAndAreReaped) {
    window::DesktopDevice device(network, err);
    const std::string rate = std::string("market://details?id=") + settings::kStoreId;
    tool("xdg-mime", "sleep 1; echo store-app.desktop");  // a slow desktop
    // $$ is the script's own process, so the list shows what the opener was given. It is written
    // before the link, so once "opened" exists the list is complete.
    tool("xdg-open", "ls -l /proc/$$/fd > '" + (dir / "fds").string() +
                         "'; printf '%s\\n' \"$@\" >> '" + (dir / "opened").string() + "'");
    // Descriptors the game holds, as the fonts, the store and SDL's pipes are.
    const int plain = ::open("/dev/null", O_RDONLY);
    int pipeFds[2];
    // Neither these two nor the one above is marked close-on-exec, so a plain fork and exec would
    // hand them to the helper.
    ASSERT_EQ(::pipe(pipeFds), 0);

    const auto start = std::chrono::steady_clock::now();
    device.openLink(rate);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500))
        << "the frame loop must not wait for the desktop's helpers";
    for (int i = 0; i < 200 && !std::filesystem::exists(dir / "opened"); ++i) SDL_Delay(20);
    EXPECT_EQ(opened(device), rate + "\n");

    std::ifstream listing(dir / "fds");
    std::vector<int> inherited;
    for (std::string line; std::getline(listing, line);) {
        const std::size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos) continue;
        // A line ends in "3 -> /dev/null": the number lies between the arrow and the last space
        // before it.
        const std::size_t number = line.rfind(' ', arrow - 1);
        inherited.push_back(std::stoi(line.substr(number + 1, arrow - number - 1)));
    }
    for (int fd : {plain, pipeFds[0], pipeFds[1]}) {
        EXPECT_EQ(std::count(inherited.begin(), inherited.end(), fd), 0)
            << "descriptor " << fd << " reached the opener";
    }
    EXPECT_EQ(std::count(inherited.begin(), inherited.end(), 0), 1) << "standard input stays";
    ::close(plain);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    SDL_Delay(200);
    EXPECT_EQ(zombieChildren(), 0) << "every helper is waited for";
}

}  // namespace
}  // namespace surati::testing
