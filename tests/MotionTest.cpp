// The motion laid over the game: it moves what is drawn and never what the
// game holds, so every position, text and alpha the game and the runner see
// stays as it was.
#include <gtest/gtest.h>

#include "PlayFixture.h"
#include "app/Motion.h"

namespace surati::testing {
namespace {

class MotionTest : public PlayFixture {
  protected:
    Motion& motion() { return *engine->scene().findComponent<Motion>(); }
    platform::Vec2 drawnCentre(platform::Node n) {
        return n.worldRect().center() + n.drawnOffset();
    }
};

TEST_F(MotionTest, ALetterFliesFromItsTileToItsSlotAndBack) {
    startAt(0);
    seconds(1.5);
    const int t = tarAt(0);
    const platform::Vec2 tileAt = tile(t).worldRect().center();
    tapTile(t);
    platform::Node text = slot(0).child("Text");
    const platform::Vec2 home = text.worldRect().center();
    EXPECT_EQ(slotLetter(0), tileLetter(t)) << "the game placed it at once";
    EXPECT_EQ(engine->scene().hitTest(home), slot(0)) << "and the slot takes taps where it is";
    // Drawn near the tile first, then on its way, then home.
    EXPECT_LT(std::abs(drawnCentre(text).y - tileAt.y), std::abs(home.y - tileAt.y) * 0.5f);
    EXPECT_TRUE(motion().animating());
    seconds(Motion::kFlight + 0.05);
    EXPECT_EQ(text.drawnOffset(), (platform::Vec2{0, 0}));

    tapSlot(0);
    EXPECT_TRUE(onKeyboard(t));
    EXPECT_NE(tile(t).drawOffset(), (platform::Vec2{0, 0})) << "the letter flies back";
    EXPECT_EQ(tile(t).worldRect().center(), tileAt);
    seconds(Motion::kFlight + 0.05);
    EXPECT_EQ(tile(t).drawOffset(), (platform::Vec2{0, 0}));
    EXPECT_FALSE(motion().animating());
}

TEST_F(MotionTest, AWrongAnswerShakesTheRowWhereItIsDrawnOnly) {
    startAt(0);
    seconds(1.5);
    const platform::Vec2 row = gc().AddPustVandak.worldPosition();
    spellBackwards();
    ASSERT_TRUE(letters().lose);
    float widest = 0;
    for (int i = 0; i < 20; ++i) {
        frame();
        widest = std::max(widest, std::abs(gc().AddPustVandak.drawOffset().x));
        EXPECT_EQ(gc().AddPustVandak.worldPosition(), row);
    }
    EXPECT_GT(widest, 10.f);
    seconds(Motion::kShake);
    EXPECT_EQ(gc().AddPustVandak.drawOffset(), (platform::Vec2{0, 0}));
}

TEST_F(MotionTest, TheBalanceCountsToItsNewValueWhileTheGameShowsItAtOnce) {
    startAt(0);
    seconds(1.5);
    ASSERT_EQ(gc().ScoreText.getText(), "100");
    letters().HelpAddLetter();
    frame();
    EXPECT_EQ(gc().ScoreText.getText(), "85");
    seconds(Motion::kCount / 3);
    const std::string counting = gc().ScoreText.text()->drawnText;
    ASSERT_FALSE(counting.empty());
    EXPECT_LT(std::stoi(counting), 100);
    EXPECT_GT(std::stoi(counting), 85);
    seconds(Motion::kCount);
    EXPECT_EQ(gc().ScoreText.text()->drawnText, "") << "drawn as the text itself again";
}

TEST_F(MotionTest, TheAdvanceShowsTheNextLevelWithNoEmptyBoardAndNoStaleNumber) {
    startAt(0);
    seconds(1.5);
    solve();
    seconds(1);
    click("NextTeam");
    platform::Node card = find("NextLevelCard");
    ASSERT_TRUE(card);
    seconds(0.7);  // the old board has faded; the game has not set up the next one yet
    EXPECT_EQ(gc().NumberQ.getText(), "Lv. 1") << "the game's label, as before";
    EXPECT_EQ(gc().NumberQ.text()->drawnText, "Lv. 2");
    EXPECT_EQ(card.getText(), "Lv. 2");
    EXPECT_FLOAT_EQ(card.text()->alpha, 1.f);
    EXPECT_TRUE(card.visible());
    seconds(0.4);  // set up
    ASSERT_FALSE(gc().win);
    EXPECT_EQ(gc().NumberQ.getText(), "Lv. 2");
    EXPECT_EQ(gc().NumberQ.text()->drawnText, "");
    EXPECT_GT(gc().PicsGameObj.drawOffset().x, 0.f) << "the new board comes in from the right";
    seconds(0.6);
    EXPECT_EQ(gc().PicsGameObj.drawOffset(), (platform::Vec2{0, 0}));
    EXPECT_FLOAT_EQ(card.text()->alpha, 0.f);
    EXPECT_FALSE(motion().animating());
}

TEST_F(MotionTest, NoCardAfterTheLastLevel) {
    startAt(414);
    seconds(1.5);
    solve();
    seconds(1);
    click("NextTeam");
    seconds(0.7);
    EXPECT_EQ(find("NextLevelCard").text()->alpha, 0.f);
    EXPECT_EQ(gc().NumberQ.text()->drawnText, "");
}

}  // namespace
}  // namespace surati::testing
