// The window's renderer: no seam between cells or slices, backgrounds to
// every edge of any screen, and its caches of textures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DrawnFixture.h"
#include "app/front/Frames.h"
#include "app/window/FrameAhead.h"
#include "app/window/PictureDecoder.h"
#include "app/window/Renderer.h"
#include "game/Levels.h"
#include "platform/FrameList.h"

namespace surati::testing {
namespace {

// Closed cells of a 6 x 6 grid, each 133 1/3 units across, leave no seam
// where the picture under them would show through.
TEST_F(Screens, ClosedCellsLeaveNoSeamsOverThePicture) {
    prefs.setInt(keys::NumberQ, 30);
    startGame();
    showGame();
    gc().Nkary.image()->picture.clear();
    gc().Nkary.image()->color = platform::Color{1.f, 0.f, 0.f, 1.f};
    for (platform::Node& cell : gc().Vandak2)
        cell.image()->color = platform::Color{0.f, 0.f, 1.f, 1.f};
    frame();
    // The canvas's own size, and the sizes of windows and phones.
    for (auto [w, h] : {std::pair{1080, 1920}, {540, 960}, {400, 711}, {1170, 2532}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Shot shot;
        shot.s = shooter->render(*engine, nullptr, w, h);
        ASSERT_TRUE(shot.s);
        platform::Viewport px =
            platform::canvasToPixels(platform::fitCanvas(w, h), gc().VandakOpshi2.worldRect());
        int red = 0;
        for (int y = static_cast<int>(px.y) + 3; y < static_cast<int>(px.y + px.h) - 3; ++y)
            for (int x = static_cast<int>(px.x) + 3; x < static_cast<int>(px.x + px.w) - 3; ++x) {
                Uint32 v = static_cast<const Uint32*>(shot.s->pixels)[y * (shot.s->pitch / 4) + x];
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
    const std::pair<int, int> shapes[] = {{540, 1170}, {800, 500}, {540, 960}, {1400, 700}};
    auto everyShape = [&](const char* now) {
        moment = now;
        for (auto [w, h] : shapes) EXPECT_EQ(black(w, h), 0) << moment << " on " << w << " x " << h;
    };
    everyShape("the menu");
    click("Play");
    frames(6);  // the two screens half-way
    ASSERT_GT(find("BgGame").worldPosition().x, 100.f);
    ASSERT_LT(find("BgGame").worldPosition().x, 1200.f);
    everyShape("sliding to the game");
    seconds(1);
    everyShape("the game");
    aao().Advice();
    seconds(1);
    everyShape("a panel open");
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
        for (auto [from, to] : {std::pair{0.07f, 0.3f}, {0.7f, 0.93f}}) {
            SDL_Color last{};
            for (int x = static_cast<int>(px.x + px.w * from); x < px.x + px.w * to; ++x) {
                Uint32 v = static_cast<const Uint32*>(shot.s->pixels)[y * (shot.s->pitch / 4) + x];
                SDL_Color c;
                SDL_GetRGBA(v, shot.s->format, &c.r, &c.g, &c.b, &c.a);
                if (x > static_cast<int>(px.x + px.w * from))
                    worst = std::max(worst, std::abs(c.r - last.r) + std::abs(c.g - last.g) +
                                                std::abs(c.b - last.b));
                last = c;
            }
        }
        EXPECT_LT(worst, 24);
    }
}

// ---- The renderer's caches ----------------------------------------------------------------------

TEST_F(Screens, KeepsOneLevelPictureAndFreesWhatIsNoLongerDrawn) {
    startGame();
    showGame();
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    ASSERT_TRUE(sdl);
    {
        window::Renderer renderer(sdl, engine->pictures(), shooter->fonts());
        platform::Viewport v = platform::fitCanvas(540, 960);
        auto draw = [&] { renderer.draw(shooter->frame(*engine, nullptr, v.scale()), v); };
        for (platform::Node& cell : gc().Vandak2) cell.hide();
        for (int level = 0; level < 3; ++level) {
            engine->setPicture(gc().Nkary, levelPicture(level));
            draw();
            EXPECT_EQ(renderer.cachedLevelPictures(), 1u) << level;
        }
        open("HushumMenu");
        draw();
        std::size_t withPanel = renderer.cachedTextures();
        find("HushumMenu").setWorldPosition({-1300, 0});
        find("BackgraundDark").setWorldPosition({-1300, 0});
        for (int i = 0; i < 400; ++i) draw();
        EXPECT_LT(renderer.cachedTextures(), withPanel);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
}

// Through the advance the leaving board's picture and the new one are drawn
// in the same frames: both stay, rather than each decoding the other away.
TEST_F(Screens, KeepsEveryLevelPictureTheFrameStillDraws) {
    startGame();
    showGame();
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    ASSERT_TRUE(sdl);
    {
        window::Renderer renderer(sdl, engine->pictures(), shooter->fonts());
        platform::Viewport v = platform::fitCanvas(540, 960);
        for (platform::Node& cell : gc().Vandak2) cell.hide();
        engine->setPicture(gc().Nkary, levelPicture(1));
        platform::Node leaving = engine->scene().create("Leaving", gc().Nkary.parent());
        leaving.setSize(gc().Nkary.size());
        leaving.addImage({levelPicture(0), platform::Color{1.f, 1.f, 1.f, 1.f}, 1.f});
        platform::FrameList both = shooter->frame(*engine, nullptr, v.scale());
        ASSERT_EQ(front::levelPicturesDrawn(both),
                  (std::vector<std::string>{levelPicture(1), levelPicture(0)}));
        for (int i = 0; i < 3; ++i) {
            renderer.draw(both, v);
            EXPECT_EQ(renderer.cachedLevelPictures(), 2u) << "draw " << i;
            EXPECT_NE(renderer.pictureTexture(levelPicture(0)), platform::PixelSize{});
            EXPECT_NE(renderer.pictureTexture(levelPicture(1)), platform::PixelSize{});
        }
        // The leaving board gone, its picture goes with the frame that no
        // longer draws it.
        leaving.destroy();
        frame();
        renderer.draw(shooter->frame(*engine, nullptr, v.scale()), v);
        EXPECT_EQ(renderer.cachedLevelPictures(), 1u);
        EXPECT_EQ(renderer.pictureTexture(levelPicture(0)), platform::PixelSize{});
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
}

TEST_F(Screens, APictureDecodedSmallForTheFirstFrameIsDecodedAgainWhenDrawnLarger) {
    startGame();
    seconds(1);  // the menu, its background in front
    window::PictureDecoder early;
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
        EXPECT_FALSE(early.has("Sprites/mainfon")) << "taken once";
        drawAt(270, 480);
        EXPECT_EQ(renderer.pictureTexture("Sprites/mainfon"), (platform::PixelSize{270, 480}));
        drawAt(1080, 1920);  // the window grew
        EXPECT_EQ(renderer.pictureTexture("Sprites/mainfon"), (platform::PixelSize{1080, 1920}));
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
}

// The window's first frame, drawn in memory while its renderer is made: it
// shows what the renderer would draw, and the renderer then draws the same
// frame from what it was drawn from, decoding and drawing nothing again.
TEST_F(Screens, TheFrameDrawnAheadShowsTheFrameAndHandsOnWhatItWasDrawnFrom) {
    startGame();
    seconds(1);  // the menu
    const std::vector<window::PictureDecoder::Wanted> wanted{{"Sprites/mainfon", 540, 960},
                                                             {"ui/button", 0, 0}};
    const platform::Viewport v = platform::fitCanvas(540, 960);
    const platform::FrameList frame = shooter->frame(*engine, nullptr, v.scale());
    auto pixels = [](SDL_Surface* s) {
        const auto* p = static_cast<const Uint32*>(s->pixels);
        return std::vector<Uint32>(p, p + s->h * s->pitch / 4);
    };
    // Drawn at once by a renderer of its own, as the window drew its first frame.
    Surface direct(SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888));
    {
        window::PictureDecoder early;
        early.start(engine->pictures(), wanted);
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(direct.s);
        window::Renderer(sdl, engine->pictures(), shooter->fonts(), &early).draw(frame, v);
        SDL_DestroyRenderer(sdl);
    }
    window::PictureDecoder early;
    early.start(engine->pictures(), wanted);
    std::unique_ptr<window::FrameAhead> ahead =
        window::FrameAhead::draw(frame, v, 540, 960, engine->pictures(), shooter->fonts(), &early);
    ASSERT_TRUE(ahead);
    EXPECT_FALSE(early.has("Sprites/mainfon"));

    Surface narrower(SDL_CreateRGBSurfaceWithFormat(0, 539, 960, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_Renderer* other = SDL_CreateSoftwareRenderer(narrower.s);
    EXPECT_FALSE(ahead->show(other)) << "the window changed size meanwhile: not shown";
    SDL_DestroyRenderer(other);

    Surface shown(SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(shown.s);
    ASSERT_TRUE(ahead->show(sdl));
    SDL_RenderPresent(sdl);
    EXPECT_TRUE(pixels(shown.s) == pixels(direct.s)) << "the picture is the frame";

    // With no pictures to read, only what was handed on can draw the frame.
    SDL_FillRect(shown.s, nullptr, 0);
    const platform::Pictures none(std::filesystem::path("/nonexistent"));
    {
        window::Renderer renderer(sdl, none, shooter->fonts());
        renderer.adopt(ahead->handOn());
        renderer.draw(frame, v);
        EXPECT_TRUE(pixels(shown.s) == pixels(direct.s)) << "drawn again from the handed surfaces";
        EXPECT_EQ(renderer.pictureTexture("Sprites/mainfon"), (platform::PixelSize{540, 960}));
    }
    SDL_DestroyRenderer(sdl);
}

}  // namespace
}  // namespace surati::testing
