// The runner's screenshot command.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "RunScript.h"

namespace surati::testing {
namespace {

TEST(ScreenshotCommand, WritesTheScreenAsAPng) {
    std::filesystem::path dir = makeTempDir();
    std::filesystem::path file = dir / "menu.png";
    // The whole run is one script: the frames come first so that the menu is drawn before the
    // picture is taken.
    ScriptRun run = runScript("frames 30\nscreenshot " + file.string() + "\n", dir / "data");
    EXPECT_EQ(run.status, 0) << run.err;
    SDL_Surface* png = IMG_Load(file.c_str());
    ASSERT_TRUE(png) << IMG_GetError();
    EXPECT_EQ(png->w, 1080);
    EXPECT_EQ(png->h, 1920);
    SDL_FreeSurface(png);

    ScriptRun bad = runScript("screenshot\n", dir / "data");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("screenshot takes a file"), std::string::npos) << bad.err;
    // The parent directories do not exist, so the write itself fails, and it ends with the same
    // status as the missing file name.
    ScriptRun unwritable =
        runScript("screenshot " + (dir / "no/such/dir.png").string() + "\n", dir / "data");
    EXPECT_EQ(unwritable.status, 2);
    std::filesystem::remove_all(dir);
}

// The screenshot is what the session gives a front end to draw: after a Tab
// the focus ring is on it, around the focused control and nowhere else.
TEST(ScreenshotCommand, ShowsTheFocusRingAsTheWindowDoes) {
    std::filesystem::path dir = makeTempDir();
    const std::filesystem::path plain = dir / "plain.png", ring = dir / "ring.png";
    // The separate single frame matches the step that `key Tab` adds in the other script, so the
    // two pictures show the same moment.
    ScriptRun a = runScript("frames 60\nframes 1\nscreenshot " + plain.string() + "\n", dir / "a");
    ScriptRun b =
        runScript("frames 60\nkey Tab\ndump -\nscreenshot " + ring.string() + "\n", dir / "b");
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    ASSERT_EQ(b.snapshots.size(), 1u);
    ASSERT_TRUE(b.snapshots[0]["focus"].is_string());
    const nlohmann::json* focused = nullptr;
    for (const nlohmann::json& o : b.snapshots[0]["objects"])
        if (o["path"] == b.snapshots[0]["focus"]) focused = &o;
    ASSERT_TRUE(focused);
    auto load = [](const std::filesystem::path& file) -> SDL_Surface* {
        SDL_Surface* png = IMG_Load(file.c_str());
        if (!png) return nullptr;
        // Both pictures are brought to one 32-bit word per pixel, so a pixel can be compared
        // whole. The caller owns the result and frees it.
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(png);
        return argb;
    };
    SDL_Surface* p = load(plain);
    SDL_Surface* r = load(ring);
    ASSERT_TRUE(p && r);
    // The control's box in the picture's pixels (y down), with room for the ring.
    const float cx = 540.f + (*focused)["cx"].get<float>();
    // The dump measures from the canvas centre with y up: a cy of 100 becomes row 860.
    const float cy = 960.f - (*focused)["cy"].get<float>();
    // Half the width plus 40 on each side: a control 200 wide gives 140.
    const float hw = (*focused)["w"].get<float>() / 2 + 40.f;
    const float hh = (*focused)["h"].get<float>() / 2 + 40.f;
    int inside = 0, outside = 0;
    for (int y = 0; y < p->h; ++y)
        for (int x = 0; x < p->w; ++x) {
            const auto at = [&](SDL_Surface* s) {
                // The pitch is in bytes and may include padding, so it is divided by 4 to step by
                // rows of pixels.
                return static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
            };
            if (at(p) == at(r)) continue;
            const bool near = std::abs(x - cx) <= hw && std::abs(y - cy) <= hh;
            (near ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 100) << "no ring around " << (*focused)["path"];
    // Not one pixel may differ elsewhere, which also requires the two runs to draw the rest
    // identically.
    EXPECT_EQ(outside, 0);
    SDL_FreeSurface(p);
    SDL_FreeSurface(r);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace surati::testing
