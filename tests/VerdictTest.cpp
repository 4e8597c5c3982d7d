/*
 * Plays levels through the fixture and checks what the verdict does to the slots, banner, grid and
 * sounds. A full right answer sets win and starts the banner's slide and the cells' fade, which
 * are read only after half a second. A partly filled answer must bring no verdict, and a won level
 * must stay as it was judged.
 */
#include <gtest/gtest.h>

#include "PlayFixture.h"

namespace surati::testing {
namespace {

class Verdict : public PlayFixture {};

TEST_F(Verdict, RightAnswerFreezesTheLevelAndBringsUpTheBanner) {
    struct Case {
        int level;
        int cells;
    };
    // The two levels have 5 x 5 = 25 and 6 x 6 = 36 cells, so both grid sizes are checked against
    // cells that must stay untouched.
    for (Case c : {Case{29, 25}, Case{30, 36}}) {
        SCOPED_TRACE(c.level);
        // Starts each case from an empty store, so nothing saved by the first level reaches the
        // second.
        prefs = {};
        startAt(c.level);
        GameController::prize = 20;  // the text shows the base prize whatever this holds
        // Hidden beforehand, so that finding it shown later proves the verdict brought it up.
        gc().DublTen.hide();
        solve();

        EXPECT_TRUE(gc().win);
        EXPECT_EQ(AllSymbolsScr::lettersPressed, 0);
        EXPECT_EQ(letters().playerAnswer, gc().answerWord());
        for (int j = 0; j < slots(); ++j) EXPECT_EQ(slotColour(j), AllSymbolsScr::kGold) << j;
        EXPECT_TRUE(gc().DublTen.shown());
        EXPECT_EQ(gc().PrizeText.getText(), "+2");
        Node image = aao().RightImage;
        EXPECT_TRUE(image.shown());
        EXPECT_EQ(image.order(), 1);
        EXPECT_TRUE(image.animator()->enabled);
        std::vector<std::string> played = audio.take();
        EXPECT_EQ(played.back(), "Right");
        EXPECT_EQ(count(played, "Wrong"), 0);

        seconds(0.5);
        EXPECT_FLOAT_EQ(find("Right").localPosition().y, -482.f);
        for (int i = 0; i < kCellCount; ++i) {
            Node cell = gc().Vandak2[static_cast<std::size_t>(i)];
            if (i < c.cells) {
                EXPECT_FLOAT_EQ(cell.image()->alpha, 0.f) << i;
                EXPECT_FALSE(cell.hitEnabled()) << i;
            } else {
                EXPECT_FLOAT_EQ(cell.image()->alpha, 1.f) << "outside the grid: " << i;
            }
        }
    }
}

TEST_F(Verdict, AnIncompleteAnswerIsNotJudged) {
    startAt(0);
    tapTile(tarAt(7));  // wrong first letter
    tapTile(tarAt(6));
    EXPECT_EQ(audio.take(), (std::vector<std::string>{"Write", "Write"}));
    EXPECT_FALSE(letters().lose);
    EXPECT_EQ(letters().playerAnswer, tileLetter(tarAt(7)) + tileLetter(tarAt(6)));
    // With two tiles placed, slot 7 is still empty and serves as the sample of the template's
    // colour.
    EXPECT_EQ(slotColour(0), slotColour(7)) << "letters keep the template's colour";
    EXPECT_NE(slotColour(0), AllSymbolsScr::kRed);
    EXPECT_FALSE(gc().win);
}

TEST_F(Verdict, AWonLevelIsNotJudgedAgain) {
    startAt(68);
    solve();
    const std::string judged = letters().playerAnswer;
    // Drops the sounds of solving, so the loop below hears only what the hints cause; no sound at
    // all passes too.
    audio.take();
    // Every hint ends in the verdict or is refused; none changes the answer now.
    prefs.setInt(keys::Almaz, 500);
    letters().HelpSolveWord();
    letters().HelpAddLetter();
    EXPECT_EQ(letters().playerAnswer, judged);
    for (const std::string& played : audio.take())
        EXPECT_EQ(played, "Click") << "only the menu closing";
    // An unchanged balance shows that neither hint charged for itself.
    EXPECT_EQ(almaz(), 500);
}

}  // namespace
}  // namespace surati::testing
