// The motion laid over the game: it moves what is drawn and never what the
// game holds, so every position, text and alpha the game and the runner see
// stays as it was.
#include <gtest/gtest.h>

#include "PlayFixture.h"
#include "RunScript.h"
#include "app/Theme.h"
#include "app/motion/Motion.h"
#include "platform/FrameList.h"

namespace surati::testing {
namespace {

// Drives the real scene through the fixture and reads each node twice: as the game holds it
// (worldRect, getText, hitTest) and as it is drawn (drawnRect, drawnText, drawnColor, drawn
// alpha). Most tests start a level, let it settle, act once, then step time by the motion's own
// constants, so a changed duration moves the checks with it.
class MotionTest : public PlayFixture {
  protected:
    Motion& motion() { return *engine->scene().findComponent<Motion>(); }
    platform::Vec2 drawnCentre(platform::Node n) { return n.drawnRect().center(); }
    // Takes the object part of the drawn alpha; the inherited part is read separately where a test
    // needs it.
    float drawn(platform::Node n) { return platform::drawnAlpha(n).object; }
    // Skips nodes that are hidden or already destroyed, so an effect that has finished counts as
    // zero even if its node is still in the draw order.
    int count(std::string_view name) {
        int k = 0;
        for (const platform::Node& n : engine->scene().drawOrder())
            k += n.name() == name && n.visible() && !n.destroyed();
        return k;
    }
    // Gives the first live flying letter in draw order, or an empty node that tests as false,
    // which is how the tests assert that nothing is in flight.
    platform::Node flyer() {
        for (const platform::Node& n : engine->scene().drawOrder())
            if (n.name() == "FlyingLetter" && n.visible() && !n.destroyed()) return n;
        return {};
    }
};

TEST_F(MotionTest, ALetterFliesOnItsTileToItsSlotAndBack) {
    startAt(0);
    seconds(1.5);
    const int t = tarAt(0);
    const platform::Vec2 tileAt = tile(t).worldRect().center();
    tapTile(t);
    platform::Node text = slot(0).child("Text");
    const platform::Vec2 home = text.worldRect().center();
    EXPECT_EQ(slotLetter(0), tileLetter(t)) << "the game placed it at once";
    EXPECT_EQ(engine->scene().hitTest(home), slot(0)) << "and the slot takes taps where it is";
    // The letter flies on a tile of its own; the slot's shows once it lands.
    ASSERT_TRUE(flyer());
    EXPECT_EQ(flyer().child("Text").getText(), tileLetter(t));
    // Just after the tap the flyer must still be in the first half of its way. With the slot 400
    // units above the tile, it has to be drawn less than 200 from the tile.
    EXPECT_LT(std::abs(drawnCentre(flyer()).y - tileAt.y), std::abs(home.y - tileAt.y) * 0.5f);
    EXPECT_EQ(drawn(text), 0.f);
    EXPECT_TRUE(motion().moving());
    // The extra 0.05 s steps past the landing, so the check does not depend on which frame the
    // flight ends in.
    seconds(motion::Letters::kFlight + 0.05);
    EXPECT_FALSE(flyer());
    EXPECT_EQ(drawn(text), 1.f);

    tapSlot(0);
    EXPECT_TRUE(onKeyboard(t));
    EXPECT_EQ(drawn(tile(t)), 1.f) << "the tile takes taps: it stands whole at once";
    EXPECT_EQ(drawn(tile(t).child("Text")), 0.f) << "its letter shows once it is back";
    ASSERT_TRUE(flyer());
    // The tile's own rectangle is where it was before the first tap: only the flyer travels, in
    // both directions.
    EXPECT_EQ(tile(t).worldRect().center(), tileAt);
    seconds(motion::Letters::kFlight + 0.05);
    EXPECT_EQ(drawn(tile(t).child("Text")), 1.f);
    EXPECT_FALSE(motion().moving());
}

TEST_F(MotionTest, AWrongAnswerShakesTheRowOnceTheLastLetterLands) {
    startAt(0);
    seconds(1.5);
    // Taken before the wrong answer, as the reference that the row's held position must match on
    // every frame of the shake.
    const platform::Vec2 row = gc().AddPustVandak.worldPosition();
    spellBackwards();
    ASSERT_TRUE(letters().lose);
    EXPECT_TRUE(slotColour(0) == AllSymbolsScr::kRed) << "the game's colour, at once";
    // drawnColor is an override on top of the text's own colour. While the last letter is in
    // flight it holds the normal slot colour, so the red the game has already set is not seen yet.
    EXPECT_TRUE(*slot(0).child("Text").text()->drawnColor == theme::kSlotText);
    float widest = 0;
    // The shake swings through zero, so a single sample could miss it; the widest offset over 30
    // frames is kept instead.
    for (int i = 0; i < 30; ++i) {
        frame();
        widest = std::max(widest, std::abs(gc().AddPustVandak.drawOffset().x));
        EXPECT_EQ(gc().AddPustVandak.worldPosition(), row);
    }
    EXPECT_GT(widest, 10.f);
    // With the override gone the text is drawn in its own colour, which the game made red above.
    EXPECT_FALSE(slot(0).child("Text").text()->drawnColor) << "red as drawn, too";
    seconds(motion::Verdict::kShake);
    EXPECT_EQ(gc().AddPustVandak.drawOffset(), (platform::Vec2{0, 0}));
}

// The hint costs 15, so the game's text goes from 100 to 85 at once, while the drawn text passes
// through the values between.
TEST_F(MotionTest, TheBalanceCountsToItsNewValueWhileTheGameShowsItAtOnce) {
    startAt(0);
    seconds(1.5);
    ASSERT_EQ(gc().ScoreText.getText(), "100");
    letters().HelpAddLetter();
    frame();
    EXPECT_EQ(gc().ScoreText.getText(), "85");
    seconds(motion::Count::kCount / 3);
    const std::string counting = gc().ScoreText.text()->drawnText;
    // Must stop the test here: std::stoi throws on an empty string.
    ASSERT_FALSE(counting.empty());
    // A third of the way through, the drawn number must be strictly between the two, so 86 to 99
    // passes and either end fails.
    EXPECT_LT(std::stoi(counting), 100);
    EXPECT_GT(std::stoi(counting), 85);
    seconds(motion::Count::kCount);
    EXPECT_EQ(gc().ScoreText.text()->drawnText, "") << "drawn as the text itself again";
}

TEST_F(MotionTest, TheSolveBurstsTurnsTheWordGoldInTurnAndPaysDiamondsIntoTheCounter) {
    startAt(0);
    seconds(1.5);
    solve();
    seconds(motion::Letters::kFlight + 0.02);  // the last letter lands
    EXPECT_GT(count("Confetti"), 10);
    const int n = slots();
    // The first letter is gold as drawn, the last not yet.
    EXPECT_FALSE(slot(0).child("Text").text()->drawnColor);
    EXPECT_TRUE(*slot(n - 1).child("Text").text()->drawnColor == theme::kSlotText);
    // Allows one stagger per slot plus one pop, enough for the turn to gold to reach the last
    // letter.
    seconds(n * motion::Verdict::kGoldStagger + motion::Pops::kPop);
    EXPECT_FALSE(slot(n - 1).child("Text").text()->drawnColor);
    // Dead while solved: the hint and + buttons are drawn dimmed.
    EXPECT_LT(drawn(find("AdviceButton")), 0.5f);
    EXPECT_LT(drawn(find("AddAlmazButton")), 0.5f);
    click("NextTeam");
    seconds(0.92);  // the prize is paid: diamonds fly first, then the count
    EXPECT_EQ(gc().ScoreText.getText(), "102");
    EXPECT_GT(count("FlyingDiamond"), 0);
    // The game already holds 102, the old 100 plus a prize of 2, but the drawn number stays at 100
    // while the diamonds are still flying.
    EXPECT_EQ(gc().ScoreText.text()->drawnText, "100");
    seconds(motion::Pieces::kDiamondFlight + motion::Count::kCount + 0.1);
    EXPECT_EQ(count("FlyingDiamond"), 0);
    EXPECT_EQ(gc().ScoreText.text()->drawnText, "");
    EXPECT_EQ(drawn(find("AdviceButton")), 1.f);
}

TEST_F(MotionTest, TheAdvanceCarriesTheSolvedBoardOutAndShowsTheNextNumberOnAPlate) {
    startAt(0);
    seconds(1.5);
    solve();
    seconds(1);
    // Read before the click, because the advance clears the game's board and the word could no
    // longer be read from its slots.
    const std::string word = spelled();
    click("NextTeam");
    platform::Node ghost = find("LeavingBoard");
    ASSERT_TRUE(ghost);
    std::string carried;
    // Joins the slot letters in child order, so the comparison also checks that the copied board
    // keeps the order of the word.
    for (const platform::Node& s : ghost.children())
        if (s.name() == "Slot") carried += s.child("Text").getText();
    EXPECT_EQ(carried, word) << "the solved word leaves with its board";
    EXPECT_EQ(drawn(gc().PicsGameObj), 0.f) << "the game's cleared board is not drawn";
    platform::Node card = find("NextLevelCard");
    seconds(0.88);  // the game has not set up the next level yet
    EXPECT_EQ(gc().NumberQ.getText(), "Lv. 1") << "the game's label, as before";
    EXPECT_EQ(gc().NumberQ.text()->drawnText, "") << "the label changes with the new board";
    EXPECT_EQ(card.child("Text").getText(), "Lv. 2");
    EXPECT_FLOAT_EQ(drawn(card), 1.f);
    platform::Node coming = find("ComingBoard");
    ASSERT_TRUE(coming);
    // One unit of tolerance: the old board must be shifted left by at least the canvas width less
    // 1.
    EXPECT_LE(ghost.drawnOffset().x, -platform::kCanvasWidth + 1.f) << "the solved board has left";
    EXPECT_EQ(coming.drawnOffset(), (platform::Vec2{0, 0})) << "the next board has come in";
    // Brings the time since the click to 1.10 s, by which the game has left its won state and
    // relabelled the level.
    seconds(0.22);  // set up
    ASSERT_FALSE(gc().win);
    EXPECT_EQ(gc().NumberQ.getText(), "Lv. 2");
    EXPECT_EQ(gc().NumberQ.text()->drawnText, "");
    EXPECT_EQ(gc().PicsGameObj.drawnOffset(), (platform::Vec2{0, 0}))
        << "the new board is dealt where it takes taps";
    EXPECT_FALSE(find("LeavingBoard"));
    seconds(0.5);
    EXPECT_FALSE(find("ComingBoard"));
    EXPECT_EQ(drawn(card), 0.f);
    seconds(0.5);  // the prize's count
    EXPECT_FALSE(motion().moving());
}

TEST_F(MotionTest, NoCardAfterTheLastLevel) {
    // Levels are numbered from zero here: startAt(0) is labelled "Lv. 1".
    startAt(414);
    seconds(1.5);
    solve();
    seconds(1);
    click("NextTeam");
    seconds(0.7);
    EXPECT_EQ(drawn(find("NextLevelCard")), 0.f);
    EXPECT_EQ(gc().NumberQ.text()->drawnText, "");
}

TEST_F(MotionTest, WhatIsHeldIsDrawnPressedUntilLifted) {
    startAt(0);
    seconds(1.5);
    // A letter tile, a cell and a button go through the same steps, so the pressed look is checked
    // on three kinds of control.
    for (const platform::Node& n : {tile(0), gc().Vandak2[3], find("AdviceButton")}) {
        SCOPED_TRACE(n.name());
        // Measured before the press, since every later check is relative to the node at rest.
        const platform::Rect rest = n.worldRect();
        engine->input().press(rest.center());
        frame();
        EXPECT_LT(n.drawnRect().width, rest.width);
        // The node shrinks about its own centre, so the centre may not move by more than 0.01.
        EXPECT_NEAR(n.drawnRect().center().x, rest.center().x, 0.01f);
        EXPECT_NEAR(n.drawnRect().center().y, rest.center().y, 0.01f);
        EXPECT_LT(n.drawnShade(), 1.f);
        EXPECT_EQ(n.worldRect().width, rest.width) << "its hit box stays";
        frame();
        EXPECT_LT(n.drawnShade(), 1.f) << "still held";
        // Lifting 2000 units to the side ends the hold away from the control that was pressed, and
        // the look must still be restored.
        engine->input().release({rest.center().x + 2000.f, 0.f});  // lifted elsewhere
        frame();
        EXPECT_EQ(n.drawnRect().width, rest.width);
        EXPECT_EQ(n.drawnShade(), 1.f);
    }
    // Pressed and lifted within one frame: nothing is held.
    const platform::Node slot = gc().CurrSymbols[0];
    engine->input().press(slot.worldRect().center());
    engine->input().release(slot.worldRect().center());
    frame();
    EXPECT_EQ(slot.drawnShade(), 1.f);
    EXPECT_EQ(slot.drawScale(), 1.f);
}

TEST_F(MotionTest, TheHintsMove) {
    startAt(0);
    seconds(1.5);
    // Two answer letters are placed first, so that removing the extra letters also meets tiles
    // that are already used.
    tapTile(tarAt(0));
    tapTile(tarAt(1));
    seconds(0.5);
    // Removing the extra letters: they leave in a puff, and the answer's
    // tiles already placed, shown again by the game, stay drawn as used.
    letters().DellWrLetter();
    frame();
    EXPECT_GT(count("RemovedTile"), 0);
    EXPECT_TRUE(tile(tarAt(0)).shown());
    // The game shows the used tile again but leaves it untappable, so drawing it would offer a
    // letter that cannot be taken.
    EXPECT_FALSE(tile(tarAt(0)).hitEnabled());
    EXPECT_EQ(drawn(tile(tarAt(0))), 0.f);
    seconds(0.5);
    EXPECT_EQ(count("RemovedTile"), 0);
    EXPECT_EQ(drawn(tile(tarAt(0))), 0.f);
    // A bought opening pulses the eye counter.
    letters().GetWindow();
    seconds(0.1);
    EXPECT_GT(find("CountVandak").drawScale(), 1.f);
    // The whole word: its letters pop into their slots one after another,
    // none flying up from the keyboard the success sheet rises over.
    letters().HelpSolveWord();
    frame();
    EXPECT_EQ(count("FlyingLetter"), 0);
    const platform::Node last = slot(slots() - 1).child("Text");
    EXPECT_EQ(drawn(last), 0.f) << "the last letter waits for the ones before it";
    // The wait grows with the word: one drop plus a stagger for each slot, so a six-letter word
    // gets six staggers.
    seconds(motion::Letters::kDrop + slots() * motion::Letters::kDropStagger);
    EXPECT_EQ(drawn(last), 1.f);
    EXPECT_EQ(drawn(tile(tarAt(slots() - 1))), 0.f) << "drawn as used";
}

TEST_F(MotionTest, APanelFadesItsBackdropInAndSettles) {
    startAt(0);
    seconds(1.5);
    click("Advice");
    frame();
    const platform::Node dark = find("BackgraundDark");
    // Compared with the inherited part rather than with 1, so dimming from above the node cannot
    // pass for the fade. If 0.6 is inherited, the drawn value must be under 0.54.
    EXPECT_LT(drawn(dark), platform::drawnAlpha(dark).inherited * 0.9f);
    seconds(motion::Panels::kBackdropIn);
    EXPECT_FLOAT_EQ(dark.drawAlpha(), 1.f);
    // The rating notice comes at once in the game; drawn, it grows in.
    aao().ReytingPlease();
    frame();
    EXPECT_LT(find("ReytingPlease").drawScale(), 1.f);
    seconds(motion::Pops::kPop);
    EXPECT_EQ(find("ReytingPlease").drawScale(), 1.f);
}

TEST_F(MotionTest, TheFirstLevelPointsAtACellThenATileAndRestsThereUntilTheFirstTouch) {
    // Waits only 0.5 s, where the other tests wait 1.5, to catch the pointer while it is still on
    // its first stop.
    startAt(0);
    seconds(0.5);
    platform::Node pointer = find("Pointer");
    ASSERT_TRUE(pointer);
    EXPECT_TRUE(pointer.visible());
    EXPECT_FALSE(pointer.hit()) << "drawn only";
    const float onCell = pointer.worldPosition().y;
    seconds(motion::Pointer::kPointerStep);
    // Height grows upwards, so a smaller y is lower on the screen; 300 units separates the
    // keyboard from the cells.
    EXPECT_LT(pointer.worldPosition().y, onCell - 300.f) << "then down on the keyboard";
    const float onTile = pointer.worldPosition().y;
    EXPECT_TRUE(motion().moving()) << "its show keeps frames coming";
    seconds(motion::Pointer::kPointerStep);
    EXPECT_EQ(pointer.worldPosition().y, onCell) << "back on the cell";
    seconds(motion::Pointer::kPointerShow);
    // Compared exactly, which holds because both samples are taken while the pointer stands still
    // on its stop.
    EXPECT_EQ(pointer.worldPosition().y, onTile) << "and it rests on the tile";
    EXPECT_TRUE(pointer.visible());
    EXPECT_FALSE(motion().moving()) << "still: the screen can rest";
    tap("Kletka0");
    EXPECT_FALSE(pointer.visible());
    seconds(3);
    EXPECT_FALSE(pointer.visible()) << "once";
}

TEST_F(MotionTest, ReducedMotionShortensToFadesAndChangesNoState) {
    // Set before the level starts, so everything the level shows runs under the option.
    device.setReducedMotion(true);
    startAt(0);
    seconds(1.5);
    const int t = tarAt(0);
    tapTile(t);
    platform::Node text = slot(0).child("Text");
    EXPECT_EQ(text.drawnOffset(), (platform::Vec2{0, 0}));
    EXPECT_LT(drawn(text), 1.f) << "it fades in where it lands";
    ASSERT_TRUE(flyer());
    // The flyer still exists with reduced motion but is fully transparent, so the letter is seen
    // only at its slot.
    EXPECT_EQ(flyer().drawAlpha(), 0.f);
    seconds(motion::Letters::kFlight);
    EXPECT_EQ(drawn(text), 1.f);
    // Sends the letter back to the keyboard, so the wrong answer below is spelled into an empty
    // row.
    tapSlot(0);
    seconds(0.5);
    spellBackwards();
    seconds(0.3);
    EXPECT_EQ(gc().AddPustVandak.drawOffset(), (platform::Vec2{0, 0})) << "no shake";
    EXPECT_TRUE(letters().lose);
}

// The program's option: the same play gives the same state at every snapshot,
// only what is drawn differs.
TEST(ReducedMotion, TheOptionChangesWhatIsDrawnAndNothingElse) {
    // Four dumps: after seven letters, just after the eighth, 30 frames after Enter, and two
    // seconds later. The snapshot counts asserted below must match them.
    const std::string script =
        "frames 1\nclick Play\nwait 0.5\ntype broweul\nframes 3\ndump -\ntype i\nframes 4\n"
        "dump -\nwait 1\nkey Enter\nframes 30\ndump -\nwait 2\ndump -\n";
    // Both runs share the seed, so they are dealt the same board, and each has its own directory,
    // so nothing saved by one reaches the other.
    const ScriptRun plain = runScript(script, makeTempDir(), "--seed 4");
    const ScriptRun reduced = runScript(script, makeTempDir(), "--seed 4 --reduced-motion");
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(reduced.status, 0) << reduced.err;
    // Both counts are asserted before the loop, which indexes the two lists with the same i.
    ASSERT_EQ(plain.snapshots.size(), 4u);
    ASSERT_EQ(reduced.snapshots.size(), 4u);
    // Takes the snapshot by value, so stripping the drawn fields leaves the original whole for the
    // raw comparison in the loop.
    auto state = [](nlohmann::json snap) {
        nlohmann::json objects = nlohmann::json::array();
        for (nlohmann::json& o : snap["objects"]) {
            // The motion's own objects and what is drawn are the look's.
            if (o["path"].get<std::string>().find("MotionLayer") != std::string::npos ||
                o["name"] == "LeavingBoard" ||
                o["path"].get<std::string>().find("LeavingBoard/") != std::string::npos)
                continue;
            o.erase("drawnX");
            o.erase("drawnY");
            o.erase("drawnAlpha");
            // The check is needed: indexing a missing key would insert a null, and erasing from a
            // null throws. Erasing an absent key from an object, as above, does nothing.
            if (o.contains("image")) o["image"].erase("drawnAlpha");
            if (o.contains("text")) {
                o["text"].erase("drawnAlpha");
                o["text"].erase("drawnText");
            }
            objects.push_back(o);
        }
        snap["objects"] = objects;
        return snap;
    };
    int differentlyDrawn = 0;
    for (std::size_t i = 0; i < plain.snapshots.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(state(plain.snapshots[i]), state(reduced.snapshots[i]));
        // Counts the snapshots that differ unstripped. Without it the test would also pass if the
        // option had no effect at all.
        differentlyDrawn += plain.snapshots[i] != reduced.snapshots[i];
    }
    EXPECT_GT(differentlyDrawn, 0) << "the option changed nothing that is drawn";
}

}  // namespace
}  // namespace surati::testing
