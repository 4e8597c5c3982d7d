#include <gtest/gtest.h>

#include <fstream>

#include "RunScript.h"
#include "app/window/Placement.h"

namespace surati::window {
namespace {

// The first window is the largest 9:16 one the usable area holds, frame and all.
TEST(Placement, TheFirstWindowIsTheLargestPortraitThatFits) {
    const struct {
        Rect usable;
        int top, bottom;
        Rect want;
    } cases[] = {
        {{0, 0, 1366, 768}, 0, 0, {467, 0, 432, 768}},
        {{0, 0, 3840, 2160}, 0, 0, {1312, 0, 1215, 2160}},
        {{0, 27, 1280, 873}, 37, 0, {405, 64, 470, 836}},      // a panel above, a title bar
        {{1920, 0, 1080, 1920}, 0, 0, {1920, 0, 1080, 1920}},  // a portrait display, second
        {{0, 0, 400, 1000}, 0, 0, {0, 144, 399, 711}},         // narrower than 9:16
    };
    for (const auto& c : cases) {
        const Rect got = largestPortrait(c.usable, c.top, c.bottom);
        EXPECT_EQ(got, c.want) << got.x << ',' << got.y << ' ' << got.w << 'x' << got.h;
        EXPECT_LE(got.y + got.h, c.usable.y + c.usable.h);
        EXPECT_GE(got.y - c.top, c.usable.y);
    }
}

// A remembered window comes back where it was, unless the displays changed
// under it: then it is shrunk and moved onto the display that holds its
// centre, or forgotten when none does or it is too small to play in.
TEST(Placement, ARememberedWindowIsFittedToTheDisplaysThereAreNow) {
    const std::vector<Rect> two = {{0, 0, 1920, 1080}, {1920, 0, 1366, 768}};
    const struct {
        Placement saved;
        std::optional<Rect> want;
    } cases[] = {
        {{{100, 50, 600, 900}, false}, Rect{100, 50, 600, 900}},
        {{{2000, 100, 500, 900}, true}, Rect{2000, 0, 500, 768}},      // on the smaller display
        {{{1500, 200, 600, 1000}, false}, Rect{1320, 80, 600, 1000}},  // off the right edge
        {{{5000, 100, 500, 900}, false}, std::nullopt},                // that display is gone
        {{{100, 100, 100, 150}, false}, std::nullopt},                 // too small
    };
    for (const auto& c : cases) {
        const std::optional<Placement> got = fitRemembered(c.saved, two);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (!got) continue;
        EXPECT_EQ(got->windowed, *c.want) << got->windowed.x << ',' << got->windowed.y << ' '
                                          << got->windowed.w << 'x' << got->windowed.h;
        EXPECT_EQ(got->fullScreen, c.saved.fullScreen);
    }
}

TEST(Placement, IsKeptInAFileAndAnythingElseThereIsNoPlacement) {
    const std::filesystem::path dir = testing::makeTempDir(), file = dir / "window";
    EXPECT_FALSE(loadPlacement(file));
    ASSERT_TRUE(savePlacement(file, {{-20, 30, 432, 768}, true}));
    const std::optional<Placement> back = loadPlacement(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->windowed, (Rect{-20, 30, 432, 768}));
    EXPECT_TRUE(back->fullScreen);
    for (const char* text : {"", "1 2 3", "a b c d 0", "1 2 3 4 7"}) {
        std::ofstream(file) << text;
        EXPECT_FALSE(loadPlacement(file)) << text;
    }
    EXPECT_FALSE(savePlacement(dir / "no" / "such" / "window", {}));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace surati::window
