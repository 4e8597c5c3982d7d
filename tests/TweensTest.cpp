/*
 * Checks slides and fades by starting them on scene nodes, advancing the engine with run, and
 * reading positions and alphas back. Zero durations are read without any run, since they must act
 * inside the call itself. Timed cases pick their run lengths so that a tween is caught midway or
 * is surely over.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"

namespace platform {
namespace {

using TweensTest = testing::EngineFixture;

TEST_F(TweensTest, ZeroSecondSlideIsAJumpAtOnce) {
    Node n = engine.scene().create("Panel");
    tweens.localX(n, 1300, 0);
    EXPECT_EQ(n.localPosition().x, 1300);
}

TEST_F(TweensTest, SlideReachesItsTargetOverItsDuration) {
    Node n = engine.scene().create("Right");
    n.setLocalPosition({7, -1000});
    tweens.localY(n, -482, 0.25f);
    // 0.1 s of 0.25 s leaves the slide strictly between its ends; the later 0.2 s brings the total
    // to 0.3 s, past its end.
    run(0.1f);
    EXPECT_GT(n.localPosition().y, -1000);
    EXPECT_LT(n.localPosition().y, -482);
    EXPECT_EQ(n.localPosition().x, 7) << "a y slide leaves x alone";
    run(0.2f);
    EXPECT_FLOAT_EQ(n.localPosition().y, -482);
}

TEST_F(TweensTest, TheSlideStartedLastDecides) {
    // A close then an open in one frame: the backdrop ends open.
    Node dark = engine.scene().create("BackgraundDark");
    tweens.localX(dark, -1300, 0);
    tweens.worldX(dark, 0, 0);
    EXPECT_EQ(dark.worldPosition().x, 0);
    // A running slide is replaced by a later one.
    Node menu = engine.scene().create("HushumMenu");
    menu.setLocalPosition({-1300, 0});
    tweens.worldX(menu, 0, 0.25f);
    run(0.1f);
    tweens.localX(menu, -1300, 0.25f);
    run(0.5f);
    EXPECT_FLOAT_EQ(menu.localPosition().x, -1300);
}

// The parent stands at x 100, so world x 0 is reached at local x 0 - 100 = -100.
TEST_F(TweensTest, WorldSlideFollowsAMovingParent) {
    Node parent = engine.scene().create("Parent");
    parent.setLocalPosition({100, 0});
    Node child = engine.scene().create("Victory", parent);
    child.setLocalPosition({-1300, 0});
    tweens.worldX(child, 0, 0.5f);
    run(0.6f);
    EXPECT_FLOAT_EQ(child.worldPosition().x, 0);
    EXPECT_FLOAT_EQ(child.localPosition().x, -100);
}

TEST_F(TweensTest, FadeReplacesTheRunningFadeOfTheSameElementOnly) {
    Node slot = engine.scene().create("Slot");
    slot.addImage();
    slot.addText();
    tweens.fadeImage(slot, 0, 0.7f, Clock::Unscaled);
    tweens.fadeText(slot, 0, 0.1f);
    run(0.05f);
    tweens.fadeImage(slot, 1, 0.1f, Clock::Unscaled);
    // Only 0.25 s have passed by now, so a surviving 0.7 s fade-out would still be pulling the
    // image's alpha down. The text's 0.1 s fade is over.
    run(0.2f);
    EXPECT_FLOAT_EQ(slot.image()->alpha, 1.f) << "the fade-in replaced the fade-out";
    EXPECT_FLOAT_EQ(slot.text()->alpha, 0.f) << "the text's fade is its own";
    tweens.fadeImage(slot, 0.25f, 0);
    EXPECT_FLOAT_EQ(slot.image()->alpha, 0.25f) << "a zero fade sets at once";
}

TEST_F(TweensTest, TweensOfADestroyedObjectAreDropped) {
    Node n = engine.scene().create("Slot");
    n.addImage();
    tweens.fadeImage(n, 0, 0.5f);
    tweens.localX(n, 100, 0.5f);
    n.destroy();
    // Both tweens last 0.5 s, so after 0.1 s nothing can have stopped by running out: they ended
    // because their node is gone.
    run(0.1f);
    EXPECT_FALSE(tweens.running());
}

}  // namespace
}  // namespace platform
