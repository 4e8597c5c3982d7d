// The runner's screenshot command.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "RunScript.h"

namespace surati::testing {
namespace {

TEST(ScreenshotCommand, WritesTheScreenAsAPng) {
    std::filesystem::path dir = makeTempDir();
    std::filesystem::path file = dir / "menu.png";
    // The data directory lies inside the test's temporary one, so the run starts without saved
    // data and everything is removed at the end. The frames before the command let the menu draw.
    ScriptRun run = runScript("frames 30\nscreenshot " + file.string() + "\n", dir / "data");
    EXPECT_EQ(run.status, 0) << run.err;
    SDL_Surface* png = IMG_Load(file.c_str());
    ASSERT_TRUE(png) << IMG_GetError();
    EXPECT_EQ(png->w, 1080);
    EXPECT_EQ(png->h, 1920);
    SDL_FreeSurface(png);

    ScriptRun bad = runScript("screenshot\n", dir / "data");
    // Status 2 reports a script command that failed, whether its argument is missing or, as below,
    // its file cannot be written.
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("screenshot takes a file"), std::string::npos) << bad.err;
    ScriptRun unwritable =
        runScript("screenshot " + (dir / "no/such/dir.png").string() + "\n", dir / "data");
    EXPECT_EQ(unwritable.status, 2);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace surati::testing
