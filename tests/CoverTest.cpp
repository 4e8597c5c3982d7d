/*
 * Plays the cover of cells on the game screen: a tap on a closed cell spends one opening, stores a
 * key for that cell and fades its image out. The count lives in clickVandak; its label and its
 * stored copy are checked after a further frame. Tests that tap call playGame first, since the
 * cells take no hits while the menu is in front. Restarts on the same store then show which cells
 * come back open, and the remaining tests cover releases, locking and grid sizing.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "GameFixture.h"

namespace surati::testing {
namespace {

class Cover : public GameFixture {
  protected:
    // Starts the game and opens the game screen, the menu gone.
    void playGame() {
        startGame();
        click("Play");
        seconds(0.3);
        // Taking the sounds empties the list, so a test's first check hears only what its own taps
        // caused.
        audio.take();
    }
    Node cell(int i) { return gc().Vandak2[static_cast<std::size_t>(i)]; }
    std::set<int> stored() {
        // The key's existence marks a cell as open. Its stored value is 0, so reading the value
        // would not be a clear sign.
        std::set<int> open;
        for (int i = 0; i < kCellCount; ++i)
            if (prefs.has(keys::kletka(i))) open.insert(i);
        return open;
    }
    std::vector<bool> hits() {
        std::vector<bool> h;
        for (int i = 0; i < kCellCount; ++i) h.push_back(cell(i).hitEnabled());
        return h;
    }
    // Enabled exactly where no opened-cell key exists.
    std::vector<bool> refreshed() {
        // This is worked out from the store alone, so comparing it with hits() shows whether the
        // live cells agree with what was saved.
        std::vector<bool> h;
        for (int i = 0; i < kCellCount; ++i) h.push_back(!prefs.has(keys::kletka(i)));
        return h;
    }
};

TEST(CoverCells, TheGridSideAndWhichNamesAreCells) {
    EXPECT_EQ(gridSide(0), 5);
    // The side changes between 29 and 30: 5 by 5 uses cells 0 to 24, and 6 by 6 uses cells 0 to
    // 35.
    EXPECT_EQ(gridSide(29), 5);
    EXPECT_EQ(gridSide(30), 6);
    EXPECT_EQ(gridSide(414), 6);
    // A cell name is the exact prefix and a plain decimal from 0 to 35. A leading zero, a sign, a
    // trailing letter or another case gives -1, as does an index past the end.
    const struct {
        const char* name;
        int index;
    } names[] = {{"Kletka0", 0},   {"Kletka7", 7},   {"Kletka35", 35},  {"Kletka36", -1},
                 {"Kletka07", -1}, {"Kletka", -1},   {"Kletka1x", -1},  {"kletka3", -1},
                 {"Kletka-1", -1}, {"XKletka3", -1}, {"Kletka100", -1}, {"", -1}};
    for (const auto& n : names) EXPECT_EQ(coverCellIndex(n.name), n.index) << n.name;
    // A cell's store key reads back as its own index, so the same names serve for nodes and for
    // keys.
    for (int i = 0; i < kCellCount; ++i) EXPECT_EQ(coverCellIndex(keys::kletka(i)), i);
}

TEST_F(Cover, FiveOpeningsThenRefusalsThenABoughtOne) {
    playGame();
    EXPECT_EQ(gc().VandakBaceluqanakyText.getText(), "5");
    EXPECT_EQ(prefs.getInt(keys::ClickVandak), 5);

    // Cells 0, 2, 4, 6 and 8 are opened while the count goes 4, 3, 2, 1, 0. The count and the
    // cell's key must be right straight after the tap.
    for (int i = 0; i < 5; ++i) {
        tap("Kletka" + std::to_string(i * 2));
        SCOPED_TRACE(i);
        EXPECT_EQ(gc().clickVandak, 4 - i);
        EXPECT_FALSE(cell(i * 2).hitEnabled());
        EXPECT_TRUE(prefs.has(keys::kletka(i * 2)));
        EXPECT_EQ(prefs.getInt(keys::kletka(i * 2)), 0);
        EXPECT_EQ(audio.take(), std::vector<std::string>{"Bacelvandak"});
        frame();
        EXPECT_EQ(gc().VandakBaceluqanakyText.getText(), std::to_string(4 - i));
        EXPECT_EQ(prefs.getInt(keys::ClickVandak), 4 - i);
    }
    // The first opened cell fades out over 0.8 s of game time.
    EXPECT_GT(cell(8).image()->alpha, 0.f);
    // The wait outlasts the fade even for cell 8, which was tapped last.
    seconds(0.9);
    EXPECT_FLOAT_EQ(cell(0).image()->alpha, 0.f);
    EXPECT_FLOAT_EQ(cell(8).image()->alpha, 0.f);
    EXPECT_EQ(stored(), (std::set<int>{0, 2, 4, 6, 8}));

    // No openings left: the indicator reacts and nothing opens.
    Node indicator = cover().CountVandak;
    ASSERT_FALSE(indicator.animator()->enabled);
    tap("Kletka1");
    EXPECT_TRUE(indicator.animator()->enabled) << "the first refusal enables the animator";
    EXPECT_EQ(audio.take(), std::vector<std::string>{"NoCountOkno"});
    EXPECT_TRUE(cell(1).hitEnabled());
    EXPECT_FALSE(prefs.has(keys::kletka(1)));
    seconds(0.2);
    tap("Kletka1");
    EXPECT_EQ(indicator.animator()->states[indicator.animator()->current].name, "In")
        << "a later refusal fires its trigger";
    EXPECT_EQ(audio.take(), std::vector<std::string>{"NoCountOkno"});
    // An opened cell or anything else hit with no openings left: silence.
    tap("Kletka0");
    tap("NumberQ");
    EXPECT_EQ(audio.take(), std::vector<std::string>{});
    EXPECT_EQ(gc().clickVandak, 0);

    // A bought opening allows exactly one more.
    gc().clickVandak += 1;
    // The count was raised directly, so a frame has to pass before the label and the stored count
    // show 1.
    frame();
    EXPECT_EQ(gc().VandakBaceluqanakyText.getText(), "1");
    EXPECT_EQ(prefs.getInt(keys::ClickVandak), 1);
    tap("Kletka1");
    EXPECT_TRUE(prefs.has(keys::kletka(1)));
    tap("Kletka3");
    EXPECT_FALSE(prefs.has(keys::kletka(3)));
    // One take covers both taps, so the order matters: the opening of cell 1, then the refusal of
    // cell 3.
    EXPECT_EQ(audio.take(), (std::vector<std::string>{"Bacelvandak", "NoCountOkno"}));
    frame();
    EXPECT_EQ(prefs.getInt(keys::ClickVandak), 0);
}

TEST_F(Cover, AnOpenedCellTakesNoMoreTaps) {
    playGame();
    tap("Kletka12");
    audio.take();
    tap("Kletka12");
    // The first tap took the count from 5 to 4; a second opening would have left 3.
    EXPECT_EQ(gc().clickVandak, 4);
    EXPECT_TRUE(audio.take().empty());
}

TEST_F(Cover, OpenedCellsComeBackAtOnceAfterARestart) {
    playGame();
    tap("Kletka3");
    tap("Kletka17");
    seconds(1.0);

    startGame();  // the same store, as the app started again
    for (int i = 0; i < 25; ++i) {
        bool open = i == 3 || i == 17;
        // No time is stepped after the restart, so a restored cell must already be at 0 and not
        // fade out again.
        EXPECT_FLOAT_EQ(cell(i).image()->alpha, open ? 0.f : 1.f) << i;
    }
    EXPECT_EQ(gc().clickVandak, 3);
    EXPECT_EQ(gc().VandakBaceluqanakyText.getText(), "3");
    EXPECT_EQ(hits(), std::vector<bool>(kCellCount, false)) << "the menu is in front";

    click("Play");
    // Play enables cells beyond the 5 by 5 grid too, which is why the expected list covers all
    // kCellCount entries.
    std::vector<bool> expected(kCellCount, true);
    expected[3] = expected[17] = false;
    EXPECT_EQ(hits(), expected);
    seconds(0.3);
    tap("Kletka3");
    EXPECT_EQ(gc().clickVandak, 3);
    tap("Kletka4");
    EXPECT_EQ(gc().clickVandak, 2);
    EXPECT_EQ(stored(), (std::set<int>{3, 4, 17}));
}

TEST_F(Cover, TheStartPassLooksAtTheCellsOfTheGrid) {
    struct Case {
        int level;
        bool stored;  // an openings count in the store
        int openings;
        bool restoresCell30;
    };
    // Level 29 has 25 cells, so the key of cell 30 is left alone although it is stored; level 30
    // has 36 and restores it. The first row stores no count and gets 5, while the last shows that
    // a stored 0 stays 0.
    for (Case c : {Case{29, false, 5, false}, Case{30, true, 2, true}, Case{0, true, 0, false}}) {
        // The store is emptied so that keys from the case before do not carry over.
        prefs = {};
        prefs.setInt(keys::NumberQ, c.level);
        if (c.stored) prefs.setInt(keys::ClickVandak, c.openings);
        prefs.setInt(keys::kletka(24), 0);
        prefs.setInt(keys::kletka(30), 0);
        startGame();
        SCOPED_TRACE(c.level);
        EXPECT_FLOAT_EQ(cell(24).image()->alpha, 0.f);
        EXPECT_FLOAT_EQ(cell(30).image()->alpha, c.restoresCell30 ? 0.f : 1.f);
        EXPECT_EQ(gc().clickVandak, c.openings);
        EXPECT_EQ(gc().VandakBaceluqanakyText.getText(), std::to_string(c.openings));
        EXPECT_EQ(hits(), std::vector<bool>(kCellCount, false));
    }
}

TEST_F(Cover, OnlyTheReleaseCounts) {
    playGame();
    // Pressed on the level label, released over a closed cell: it opens.
    engine->input().press(find("NumberQ").worldRect().center());
    // A frame between press and release lets the engine see them as separate steps.
    frame();
    engine->input().release(cell(7).worldRect().center());
    frame();
    EXPECT_TRUE(prefs.has(keys::kletka(7)));
    // Pressed on a cell, released off the picture: nothing opens.
    engine->input().press(cell(8).worldRect().center());
    frames(3);
    engine->input().release(find("NumberQ").worldRect().center());
    frame();
    EXPECT_FALSE(prefs.has(keys::kletka(8)));
    // Only the release over cell 7 was charged: 5 - 1 = 4.
    EXPECT_EQ(gc().clickVandak, 4);
}

TEST_F(Cover, LockAndRefresh) {
    playGame();
    tap("Kletka5");
    CoverLock(gc());
    EXPECT_EQ(hits(), std::vector<bool>(kCellCount, false));
    // The refresh works from the stored keys, so cell 5 stays disabled while the closed cells that
    // the lock switched off come back.
    CoverRefresh(gc());
    EXPECT_EQ(hits(), refreshed());
    EXPECT_FALSE(hits()[5]);
    EXPECT_TRUE(hits()[35]) << "the refresh goes over all 36 cells, whatever the grid";
}

TEST_F(Cover, VandakSizeDividesItsRectangle) {
    startGame();
    Node grid = engine->scene().create("SizedGrid");
    grid.setSize({900.f, 600.f});
    grid.addGrid();
    VandakSize& sizer = engine->scene().addComponent<VandakSize>(grid);
    // Columns divide the width and rows the height: 900 / 3 = 300 and 600 / 4 = 150. Swapped, they
    // would give 225 and 200, so the test tells the two apart.
    sizer.col = 3;
    sizer.row = 4;
    frame();
    EXPECT_FLOAT_EQ(grid.grid()->cellW, 300.f);
    EXPECT_FLOAT_EQ(grid.grid()->cellH, 150.f);
}

}  // namespace
}  // namespace surati::testing
