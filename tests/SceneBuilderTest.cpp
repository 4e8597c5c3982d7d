// The screens as the scene builds them, drawn: their texts drawn and large
// enough to read, the cover, the tiles, the panels, the success banner and
// the victory screen, buttons large enough to touch, and the effects' looks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DrawnFixture.h"
#include "app/front/Frames.h"

namespace surati::testing {
namespace {

using platform::Vec2;

TEST_F(Screens, TheMenuShowsItsTitleAndButtons) {
    startGame();
    seconds(1);
    auto shot = shoot("menu");
    expectReadableTexts();
    platform::Node play = find("PlayButton");
    // The play button's plate is its colour, and its label is drawn on it.
    SDL_Color plate = shot->at({play.worldRect().left + 30, play.worldRect().center().y});
    // The sample point sits 30 units in from the plate's left edge at mid-height, and only the red
    // channel is compared, with a difference of up to 39 accepted.
    EXPECT_LT(std::abs(plate.r - bytes(play.image()->color).r), 40);
    expectTextsDrawn(*shot, {"Title", "Subtitle"});
    for (const char* b : {"PlayButton", "RateButton", "OtherGamesButton", "ExitButton"}) {
        // Each label is measured against its own button's colour, so a button drawn as a bare
        // plate, without its words, fails here.
        platform::Node button = find(b);
        EXPECT_GT(shot->differing(button.child("Label").worldRect(), bytes(button.image()->color)),
                  20)
            << b;
    }
}

TEST_F(Screens, LevelOneShowsItsPictureLabelTilesAndCover) {
    startGame();
    showGame();
    auto covered = shoot("level1");
    expectReadableTexts();
    expectTextsDrawn(*covered, {"NumberQ", "ScoreText", "VandakBaceluqanakyText"});
    // Measured while the cover is on and used again for the uncovered shot at the end, so hiding
    // the cells must not move the picture.
    platform::Rect picture = gc().Nkary.worldRect();
    // Closed: the cover cells hide the picture; each cell is drawn in its colour.
    for (int i = 0; i < 25; ++i) {
        // Level one uses only the first 25 entries of Vandak2, while the test for level thirty-one
        // walks all kCellCount of them.
        platform::Node cell = gc().Vandak2[i];
        ASSERT_TRUE(cell.visible()) << i;
        SDL_Color c = covered->at(cell.worldRect().center());
        SDL_Color want = bytes(cell.image()->color);
        // The three channel differences are added before the limit applies: 29 off in each gives
        // 87 and passes, 30 off in each gives 90 and fails.
        EXPECT_LT(std::abs(c.r - want.r) + std::abs(c.g - want.g) + std::abs(c.b - want.b), 90)
            << "cell " << i;
    }
    // Every tile shows its letter.
    for (int i = 0; i < kTileCount; ++i) {
        platform::Node text = gc().Klavyaturan[i].child("Text");
        EXPECT_GT(covered->differing(text.worldRect(), bytes(gc().Klavyaturan[i].image()->color)),
                  20)
            << "tile " << i << " " << text.getText();
    }
    // Uncovered, the level's picture fills its place with many colours.
    if (gc().Nkary.image()->picture.empty()) GTEST_SKIP() << "the level pictures are not made yet";
    // The cells are hidden by hand, with nothing played to open them. By now the checks of the
    // covered screen have run, so a level without a picture skips only this last part.
    for (platform::Node& cell : gc().Vandak2) cell.hide();
    frame();
    auto open = shoot("level1-open");
    // A flat fill would give a single colour, so more than 8 means real picture content reached
    // the screen.
    EXPECT_GT(open->colours(picture), 8u);
}

TEST_F(Screens, LevelThirtyOneHasSixBySixCells) {
    // The stored level counts from zero while the label counts from one, so 30 is shown as "Lv.
    // 31". It is stored before the game starts.
    prefs.setInt(keys::NumberQ, 30);
    startGame();
    showGame();
    auto shot = shoot("level31");
    expectTextsDrawn(*shot, {"NumberQ"});
    EXPECT_EQ(gc().NumberQ.getText(), "Lv. 31");
    platform::Rect grid = gc().VandakOpshi2.worldRect();
    for (int i = 0; i < kCellCount; ++i) {
        platform::Rect r = gc().Vandak2[i].worldRect();
        // Six cells share the grid's width; the half unit leaves room for rounding in the
        // division.
        EXPECT_NEAR(r.width, grid.width / 6, 0.5f) << i;
        SDL_Color c = shot->at(r.center());
        SDL_Color want = bytes(gc().Vandak2[i].image()->color);
        EXPECT_LT(std::abs(c.r - want.r) + std::abs(c.g - want.g) + std::abs(c.b - want.b), 90)
            << "cell " << i;
    }
}

// Solved: the ribbon leaves the uncovered picture whole, and no tile left on
// the keyboard reaches above the success banner.
TEST_F(Screens, TheSolvedPictureStaysInViewAndNothingPeeksAboveTheBanner) {
    // One fixture serves all three levels: each pass stores its level first and then starts the
    // game again.
    for (int level : {0, 5, 30}) {
        SCOPED_TRACE(level);
        prefs.setInt(keys::NumberQ, level);
        startGame();
        showGame();
        // The loop walks a copy of the static tar, so it stays valid even if handling a tap
        // changes the original. Each entry is the index of a tile, in the order the answer is
        // spelled.
        for (int t : std::vector<int>(GameController::tar)) {
            tapAt(gc().Klavyaturan[t].worldRect().center());
            frames(2);
        }
        seconds(1.5);
        ASSERT_TRUE(gc().win);
        const platform::Rect picture = gc().Nkary.worldRect(),
                             ribbon = aao().RightImage.worldRect();
        EXPECT_TRUE(aao().RightImage.visible());
        // World y grows upward, so bottom + height is a box's top edge. The ribbon's top may touch
        // the picture's lower edge but not pass it.
        EXPECT_LE(ribbon.bottom + ribbon.height, picture.bottom)
            << "the ribbon is over the picture";
        const platform::Rect banner = find("Right").worldRect();
        for (const platform::Node& tile : gc().Klavyaturan) {
            // A hidden tile cannot peek out, wherever its box is, so only the visible ones are
            // measured.
            if (!tile.visible()) continue;
            const platform::Rect r = tile.worldRect();
            // Both sides are top edges. A tile may lie behind the banner, as long as it does not
            // reach higher.
            EXPECT_LE(r.bottom + r.height, banner.bottom + banner.height) << tile.name();
        }
    }
}

TEST_F(Screens, AnOpenPanelDarkensTheGameAndShowsItsTexts) {
    startGame();
    showGame();
    // The same point is read from this shot and from the one with the panel open, so it has to be
    // taken before open().
    auto before = shoot("game-before-panel");
    Vec2 outside{0, -880};  // below the panel, on the game screen
    open("HushumMenu");
    auto shot = shoot("panel-hints");
    expectReadableTexts();
    SDL_Color b = before->at(outside), a = shot->at(outside);
    // The channel sums must fall by more than 60: a point at 100, 100, 100 sums to 300 and has to
    // end below 240.
    EXPECT_LT(a.r + a.g + a.b, b.r + b.g + b.b - 60) << "the backdrop does not darken the game";
    platform::Node panel = find("HushumMenu");
    for (const char* path : {"Title", "HelpAddLetterButton/Label", "HelpAddLetterButton/Price",
                             "GetWindowButton/Label", "CloseButton/Label"}) {
        platform::Node n = panel.child(path);
        ASSERT_TRUE(n) << path;
        platform::Rect r = n.worldRect();
        // The reference colour is read from the shot itself, two units outside the text's lower
        // left corner. That way a title on the panel and a label on a button are each compared
        // with what really lies behind them.
        EXPECT_GT(shot->differing(r, shot->at({r.left - 2, r.bottom - 2})), 20) << path;
    }
}

TEST_F(Screens, EveryPanelDraws) {
    startGame();
    showGame();
    for (const char* name : {"AvelacnelAlmazner", "NoInternet", "AdsNotLoaded", "ReytingPlease"}) {
        open(name);
        auto shot = shoot(std::string("panel-") + name);
        expectReadableTexts();
        platform::Node title = find(name).child("Title");
        platform::Rect r = title.worldRect();
        EXPECT_GT(shot->differing(r, shot->at({r.left - 2, r.bottom - 2})), 20) << name;
        // Each panel is moved aside before the next opens, so that it cannot appear in the next
        // shot. With the canvas edge at 540, even a panel as wide as the canvas would begin at 650
        // or beyond.
        find(name).setWorldPosition({1300, 0});
    }
    // The backdrop is shared by the panels, so it is put away once, after the last of them.
    find("BackgraundDark").setWorldPosition({-1300, 0});
}

TEST_F(Screens, SpelledLettersTheSuccessBannerAndTheVictoryScreen) {
    prefs.setInt(keys::NumberQ, 414);  // the last level, so the advance ends the game
    startGame();
    showGame();
    // A copy, because the taps below still index it after the game has begun to handle the answer.
    std::vector<int> tar = GameController::tar;
    // With a one-letter answer the first tap would already solve the level, and there would be no
    // half-spelled word to shoot.
    ASSERT_GE(tar.size(), 2u);
    // One letter in: the first slot shows it, white on the dark slot.
    tapAt(gc().Klavyaturan[tar[0]].worldRect().center());
    seconds(0.3);
    auto one = shoot("one-letter");
    platform::Node slot = gc().CurrSymbols[0];
    ASSERT_EQ(slot.child("Text").getText(), tileLetter(tar[0]));
    EXPECT_GT(one->differing(slot.child("Text").worldRect(), bytes(slot.image()->color)), 10);
    // The rest of the word: the right answer brings the success banner up.
    for (std::size_t j = 1; j < tar.size(); ++j) {
        // Counting starts at 1 because tar[0] was tapped for the earlier shot.
        tapAt(gc().Klavyaturan[tar[j]].worldRect().center());
        frames(2);
    }
    seconds(1.5);
    ASSERT_TRUE(gc().win);
    auto win = shoot("success");
    expectReadableTexts();
    expectTextsDrawn(*win, {"Prize"});
    platform::Node next = find("NextButton");
    EXPECT_GT(win->differing(next.child("Label").worldRect(), bytes(next.image()->color)), 20);
    // Every slot must still show its letter while the banner is up.
    for (platform::Node& s : gc().CurrSymbols)
        EXPECT_GT(win->differing(s.child("Text").worldRect(), bytes(s.image()->color)), 10);
    // The advance from the last level: the victory screen.
    click("NextTeam");
    seconds(4);
    auto victory = shoot("victory");
    expectReadableTexts();
    expectTextsDrawn(*victory, {"VictoryTitle", "VictoryText"});
    platform::Node cup = find("ChempionImage");
    // A cup without a picture drops only this check; the victory texts have been checked by then.
    if (!cup.image()->picture.empty()) {
        EXPECT_GT(victory->colours(cup.worldRect()), 8u);
    }
}

TEST_F(Screens, EveryButtonIsLargeEnoughToTouch) {
    startGame();
    int buttons = 0;
    for (const platform::Node& n : engine->scene().drawOrder()) {
        if (!n.button()) continue;
        ++buttons;
        platform::Rect r = n.worldRect();
        // The smaller side decides, so a wide but flat button does not pass. The drawn box and the
        // hit area are held to the limit separately, since either could be too small alone.
        EXPECT_GE(std::min(r.width, r.height), 88.f) << n.path();
        // A button must have a hit area at all before its size can be read through the pointer.
        ASSERT_TRUE(n.hit()) << n.path();
        EXPECT_GE(std::min(n.hit()->w, n.hit()->h), 88.f) << n.path();
    }
    // Without the count, a scene in which no buttons were found would pass the loop unnoticed.
    EXPECT_GT(buttons, 15);
}

// ---- The effects' looks -------------------------------------------------------------------------
class Effects : public GameFixture {};

TEST_F(Effects, MoveWhilePlayingAndComeBackToRest) {
    startGame();
    seconds(2);
    struct Effect {
        const char* what;
        platform::Node node;
    };
    const Effect effects[] = {{"InCoinEffect", gc().InCoinEffect},
                              {"OutCoinEffect", gc().OutCoinEffect},
                              {"PrizeN", gc().PrizeN},
                              {"RightImage", aao().RightImage},
                              {"CountVandak", cover().CountVandak}};
    // Nothing is spent in this test, so the effect gets its text by hand.
    gc().OutCoinEffect.setText("-15");
    for (const Effect& e : effects) {
        platform::Node n = e.node;
        // The resting place and size are taken before the trigger; both the return to rest and the
        // replay are measured against them.
        Vec2 home = n.localPosition(), size = n.size();
        GameController::TriggerIn(n);  // the first one enables the animator: it plays
        // Read after the trigger, when the animator is enabled and playing the state whose length
        // is wanted.
        float length = n.animatorStateLength();
        EXPECT_GT(length, 0.f) << e.what;
        frames(6);
        // A change of place or of size is enough, since the effects do not all have to move in the
        // same way.
        bool moved = !(n.localPosition() == home) || !(n.size() == size);
        float alpha = n.image() ? n.image()->alpha : n.text()->alpha;
        EXPECT_TRUE(moved) << e.what << " shows nothing while it plays";
        bool fades = e.node == gc().InCoinEffect || e.node == gc().OutCoinEffect;
        if (fades) {
            EXPECT_GT(alpha, 0.f) << e.what;
        }
        // The extra tenth of a second carries the clock past the end of the animation.
        seconds(length + 0.1);
        // The comparison is exact: an effect that stopped slightly off would drift further with
        // each replay.
        EXPECT_EQ(n.localPosition(), home) << e.what;
        EXPECT_EQ(n.size(), size) << e.what;
        if (fades) {
            EXPECT_EQ(n.image() ? n.image()->alpha : n.text()->alpha, 0.f) << e.what;
        }
        // A later trigger plays it again.
        GameController::TriggerIn(n);
        frames(6);
        EXPECT_TRUE(!(n.localPosition() == home) || !(n.size() == size)) << e.what << " again";
        seconds(length + 0.1);
    }
    // By now every effect has played twice, so anything still moving is one that failed to finish.
    EXPECT_FALSE(engine->moving()) << "an effect never comes to rest";
}

}  // namespace
}  // namespace surati::testing
