// The front ends' frame rules: a clip once a frame, a tap per frame in canvas
// units, and rest when nothing moves.
#include <gtest/gtest.h>

#include "DrawnFixture.h"
#include "app/front/Frames.h"
#include "platform/FrameList.h"

namespace surati::testing {
namespace {

using platform::Vec2;

TEST(Sound, AClipStartsOncePerFrame) {
    // Going back to the menu clicks four times in one frame.
    EXPECT_EQ(front::oncePerFrame({"Click", "Click", "Write", "Click", "Coin", "Write"}),
              (std::vector<std::string>{"Click", "Write", "Coin"}));
    EXPECT_TRUE(front::oncePerFrame({}).empty());
}

TEST(Letterbox, PointerEventsBecomeTheFramesPressAndRelease) {
    // A 1000 x 960 window: the canvas is 540 wide in the middle.
    auto at = [](float mx, float my) {
        return platform::windowToCanvas(1000, 960, 1000, 960, mx, my);
    };
    using front::PointerStep;
    {
        // A click within one frame: press and release at the mapped point.
        platform::Input in;
        EXPECT_EQ(front::pointerEvent(in, true, at(500, 480)), PointerStep::Delivered);
        EXPECT_EQ(front::pointerEvent(in, false, at(635, 240)), PointerStep::Delivered);
        EXPECT_TRUE(in.pressed && in.released);
        EXPECT_EQ(in.pressPosition, (Vec2{0, 0}));
        EXPECT_EQ(in.releasePosition, (Vec2{270, 480}));
    }
    {
        // In the bars nothing is delivered, press or release.
        platform::Input in;
        EXPECT_EQ(front::pointerEvent(in, true, at(100, 480)), PointerStep::Ignored);
        EXPECT_EQ(front::pointerEvent(in, false, at(990, 10)), PointerStep::Ignored);
        EXPECT_FALSE(in.pressed || in.released);
    }
    {
        // A second tap before the next frame waits for a frame of its own.
        platform::Input in;
        front::pointerEvent(in, true, at(500, 480));
        front::pointerEvent(in, false, at(500, 480));
        EXPECT_EQ(front::pointerEvent(in, true, at(300, 100)), PointerStep::FrameFirst);
        EXPECT_EQ(front::pointerEvent(in, false, at(300, 100)), PointerStep::FrameFirst);
        EXPECT_EQ(in.pressPosition, (Vec2{0, 0})) << "the first tap was overwritten";
        in.clearEvents();
        EXPECT_EQ(front::pointerEvent(in, true, at(300, 100)), PointerStep::Delivered);
        EXPECT_EQ(in.pressPosition, (Vec2{(300 - 230) * 2 - 540.f, 960 - 100 * 2.f}));
    }
}

// At rest the frame list stays the same, so the window draws nothing new.
TEST_F(Screens, TheMenuComesToRest) {
    startGame();
    seconds(3);
    EXPECT_FALSE(engine->moving());
    platform::FrameList still = shooter->frame(*engine);
    frames(30);
    EXPECT_EQ(shooter->frame(*engine), still);
    find("Subtitle").setText("12");
    EXPECT_NE(shooter->frame(*engine), still);
}

}  // namespace
}  // namespace surati::testing
