/*
 * Buys the four paid hints on a running game and checks what each one takes and changes. A test
 * starts a level, writes a diamond balance into the store, calls the hint's method on
 * AllSymbolsScr, then reads back the balance, the cost text, the answer slots and the keyboard
 * tiles. The balance is written after the level starts, so a hint must read it from the store when
 * it is bought. One table of hints drives the tests of shared rules; the others follow a single
 * hint through its edge cases.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "PlayFixture.h"

namespace surati::testing {
namespace {

class Hints : public PlayFixture {
  protected:
    struct Hint {
        const char* name;
        // A pointer to member, so the table can be constexpr: the component it is called on exists
        // only once a game has started.
        void (AllSymbolsScr::*op)();
        int price;
        const char* cost;
        const char* button;  // in the hint menu
    };
    static constexpr Hint kHints[] = {
        {"letter", &AllSymbolsScr::HelpAddLetter, 15, "-15", "HelpAddLetterButton"},
        {"word", &AllSymbolsScr::HelpSolveWord, 40, "-40", "HelpSolveWordButton"},
        {"removal", &AllSymbolsScr::DellWrLetter, 20, "-20", "DellWrLetterButton"},
        {"opening", &AllSymbolsScr::GetWindow, 10, "-10", "GetWindowButton"},
    };
    // Looks the component up at each call, because a restart builds a new scene and a kept
    // reference would dangle.
    void buy(const Hint& h) { (letters().*h.op)(); }
    std::string costText() { return gc().OutCoinEffect.getText(); }
    // Runs 30 frames first, giving the panel time to arrive, then takes x exactly 0 as open.
    // Because it advances the game, callers read the other state afterwards.
    bool addDiamondsOpen() {
        seconds(0.5);
        return find("AvelacnelAlmazner").worldPosition().x == 0.f;
    }
};

TEST_F(Hints, TheMenuShowsEachPrice) {
    startAt(3);
    for (const Hint& h : kHints)
        EXPECT_EQ(find("HushumMenu").child(std::string(h.button) + "/Price").getText(),
                  std::to_string(h.price))
            << h.name;
}

// Tries both sides of the limit: with a price of 15, a balance of 15 is spent down to 0 and 14 is
// refused untouched.
TEST_F(Hints, APriceIsPaidFromAnEqualBalanceAndRefusedBelowIt) {
    for (const Hint& h : kHints) {
        for (int balance : {h.price, h.price - 1}) {
            SCOPED_TRACE(std::string(h.name) + " " + std::to_string(balance));
            // Empties the store in place, so neither balance nor progress carries over from the
            // round before.
            prefs = {};
            startAt(3);
            prefs.setInt(keys::Almaz, balance);
            buy(h);
            const bool offered = addDiamondsOpen();
            if (balance == h.price) {
                EXPECT_FALSE(offered);
                EXPECT_EQ(almaz(), 0);
                EXPECT_EQ(gc().score, 0);
                EXPECT_EQ(gc().ScoreText.getText(), "0");
                EXPECT_EQ(costText(), h.cost);
                EXPECT_TRUE(gc().OutCoinEffect.animator()->enabled);
            } else {
                EXPECT_TRUE(offered) << "too few diamonds: the add-diamonds panel instead";
                EXPECT_EQ(almaz(), balance);
                EXPECT_EQ(costText(), "");
                EXPECT_FALSE(gc().OutCoinEffect.animator()->enabled);
                EXPECT_EQ(AllSymbolsScr::lettersPressed, 0);
                // A level starts with 5 openings, so a refused GetWindow must leave 5, not 6.
                EXPECT_EQ(gc().clickVandak, 5);
                for (int i = 0; i < kTileCount; ++i) EXPECT_TRUE(onKeyboard(i)) << i;
            }
        }
    }
}

TEST_F(Hints, EveryHintIsRefusedOnceTheLevelIsWon) {
    for (const Hint& h : kHints) {
        SCOPED_TRACE(h.name);
        prefs = {};
        startAt(68);
        solve();
        // 500 covers each price, so a refusal here can only come from the won level. It is set
        // after solve(), which keeps anything winning does to the balance out of the check.
        prefs.setInt(keys::Almaz, 500);
        buy(h);
        EXPECT_FALSE(addDiamondsOpen());
        EXPECT_EQ(almaz(), 500);
        EXPECT_EQ(costText(), "");
        EXPECT_EQ(gc().clickVandak, 5);
        EXPECT_TRUE(gc().win);
    }
}

TEST_F(Hints, LetterHintsMarkTheirSlotsAndCanFinishTheWord) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "surati-hint-test";
    std::filesystem::create_directories(dir / "Sprites");
    // One byte will do: the test compares the picture's name and draws nothing.
    std::ofstream(dir / "Sprites/helpletter.png") << "x";
    pictures = platform::Pictures(dir);

    startAt(0);  // "ბროწეული", 8 letters
    // 120 diamonds pay for exactly eight hints, one for each letter, and leave 0.
    prefs.setInt(keys::Almaz, 8 * 15);
    for (int k = 1; k <= 8; ++k) {
        letters().HelpAddLetter();
        // The count runs from 1 to 7; the eighth letter completes the word, and winning sets it
        // back to 0.
        EXPECT_EQ(AllSymbolsScr::lettersPressed, k == 8 ? 0 : k);
    }
    EXPECT_EQ(almaz(), 0);
    EXPECT_EQ(spelled(), "ბროწეული");
    EXPECT_TRUE(gc().win) << "the last hinted letter wins the level";
    for (int j = 0; j < slots(); ++j) {
        EXPECT_FALSE(slot(j).hitEnabled()) << j;
        EXPECT_EQ(slot(j).image()->color, AllSymbolsScr::kHintGreen) << j;
        EXPECT_EQ(slot(j).image()->picture, "Sprites/helpletter") << j;
    }
    // Each hint took one tile of its letter off the keyboard.
    int off = 0;
    for (int i = 0; i < kTileCount; ++i) off += !onKeyboard(i);
    EXPECT_EQ(off, 8);
    std::filesystem::remove_all(dir);
}

TEST_F(Hints, LetterHintWithItsLetterAlreadyPlacedTakesNoTile) {
    startAt(68);  // "კუ"
    prefs.setInt(keys::Almaz, 100);
    tapTile(tarAt(1));  // "უ" into slot 0: only slot 1 is empty
    // The first tile left on the keyboard with the same letter, or -1 if there is none. The checks
    // below accept either deal.
    int spareU = -1;
    for (int i = 0; i < kTileCount; ++i)
        if (onKeyboard(i) && tileLetter(i) == "უ" && spareU < 0) spareU = i;
    // Drops the sounds recorded so far, so the count below covers only the hint.
    audio.take();

    letters().HelpAddLetter();
    EXPECT_EQ(slotLetter(1), "უ");
    EXPECT_EQ(AllSymbolsScr::lettersPressed, 2);
    if (spareU >= 0) {
        EXPECT_FALSE(onKeyboard(spareU)) << "a filler with the letter goes instead";
    }
    int onBoard = 0;
    for (int i = 0; i < kTileCount; ++i) onBoard += onKeyboard(i);
    // Of 14 tiles one is already in slot 0, leaving 13; a spare taken by the hint makes it 12.
    EXPECT_EQ(onBoard, spareU >= 0 ? 12 : 13);
    // "უუ" fills every slot and is wrong.
    EXPECT_EQ(count(audio.take(), "Wrong"), 1);

    // Every slot filled: the price is paid, nothing is placed.
    letters().HelpAddLetter();
    EXPECT_EQ(almaz(), 70);
    EXPECT_EQ(costText(), "-15");
    EXPECT_EQ(spelled(), "უუ");
}

// With the counter at 0 and both slots full, the search for an empty slot must stop at the end of
// the row. The hint is still charged: 100 - 15 = 85.
TEST_F(Hints, LetterHintEndsWhenTheCounterDisagreesWithTheSlots) {
    startAt(68);
    prefs.setInt(keys::Almaz, 100);
    tapTile(tarAt(1));
    tapTile(tarAt(0));                  // "უკ": every slot filled
    AllSymbolsScr::lettersPressed = 0;  // as if the count had gone astray
    letters().HelpAddLetter();
    EXPECT_EQ(spelled(), "უკ") << "no slot is empty, so none is drawn";
    EXPECT_EQ(almaz(), 85);
    EXPECT_EQ(costText(), "-15");
}

TEST_F(Hints, TheWholeWordOverwritesAFullWrongAnswer) {
    startAt(0);
    prefs.setInt(keys::Almaz, 40);
    spellBackwards();
    // Stops here unless the row is full and judged wrong, since otherwise the overwriting would go
    // untested.
    ASSERT_TRUE(letters().lose);
    letters().HelpSolveWord();
    EXPECT_EQ(spelled(), "ბროწეული");
    EXPECT_TRUE(gc().win);
    EXPECT_EQ(AllSymbolsScr::lettersPressed, 0);
    EXPECT_EQ(almaz(), 0);
    EXPECT_EQ(costText(), "-40");
    EXPECT_EQ(slotColour(0), AllSymbolsScr::kGold);
}

TEST_F(Hints, RemovalLeavesOnlyTheAnswersTilesEachTimeItIsBought) {
    startAt(0);
    prefs.setInt(keys::Almaz, 100);
    tapTile(tarAt(0));
    int filler = -1;
    for (int i = 0; i < kTileCount; ++i) {
        bool named = false;
        for (int t : GameController::tar) named |= t == i;
        // Picks a tile that the answer doesn't use and whose letter differs from the answer's
        // first.
        if (!named && filler < 0 && tileLetter(i) != tileLetter(tarAt(0))) filler = i;
    }
    tapTile(filler);  // a filler letter in slot 1
    // The second purchase finds nothing more to remove yet costs the same: 100, then 80, then 60.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        letters().DellWrLetter();
        EXPECT_EQ(almaz(), 100 - 20 * round);
        for (int i = 0; i < kTileCount; ++i) {
            bool named = false;
            for (int t : GameController::tar) named |= t == i;
            EXPECT_EQ(tile(i).shown(), named) << i;
        }
        EXPECT_FALSE(tile(tarAt(0)).hitEnabled()) << "shown again, but its letter stays placed";
    }
    // Given back, the filler returns; the answer's first tile comes back on tap too.
    tapSlot(1);
    EXPECT_TRUE(onKeyboard(filler));
    tapSlot(0);
    EXPECT_TRUE(onKeyboard(tarAt(0)));
}

TEST_F(Hints, AnOpeningIsAddedAndStoredAtOnce) {
    startAt(5);
    prefs.setInt(keys::Almaz, 25);
    gc().clickVandak = 0;
    letters().GetWindow();
    EXPECT_EQ(gc().clickVandak, 1);
    // No frame has run since the purchase, so the hint itself must have written the store.
    EXPECT_EQ(prefs.getInt(keys::ClickVandak), 1);
    EXPECT_EQ(gc().VandakBaceluqanakyText.getText(), "1");
    EXPECT_EQ(almaz(), 15);
    EXPECT_EQ(gc().ScoreText.getText(), "15");
    EXPECT_EQ(costText(), "-10");
}

}  // namespace
}  // namespace surati::testing
