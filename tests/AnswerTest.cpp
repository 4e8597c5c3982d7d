#include <gtest/gtest.h>

#include <algorithm>

#include "PlayFixture.h"

namespace surati::testing {
namespace {

class Answer : public PlayFixture {};

TEST_F(Answer, TileTapsFillTheFirstEmptySlotAndLeaveTheKeyboard) {
    startAt(0);  // "ბროწეული"
    ASSERT_EQ(slots(), 8);
    tapTile(tarAt(0));
    tapTile(tarAt(1));
    tapTile(tarAt(2));
    EXPECT_EQ(slotLetter(0) + slotLetter(1) + slotLetter(2), "ბრო");
    EXPECT_EQ(AllSymbolsScr::lettersPressed, 3);
    for (int j : {0, 1, 2}) {
        EXPECT_FALSE(tile(tarAt(j)).shown()) << j;
        EXPECT_FALSE(tile(tarAt(j)).hitEnabled()) << j;
    }
    EXPECT_EQ(audio.take(), (std::vector<std::string>{"Write", "Write", "Write"}));

    // A gap in the middle is filled before anything to its right.
    tapSlot(1);
    EXPECT_EQ(slotLetter(1), "");
    EXPECT_EQ(AllSymbolsScr::lettersPressed, 2);
    tapTile(tarAt(3));
    EXPECT_EQ(slotLetter(1), tileLetter(tarAt(3)));
    EXPECT_EQ(slotLetter(3), "");
}

TEST_F(Answer, TapsFillAroundAHintedSlot) {
    startAt(0);
    prefs.setInt(keys::Almaz, 100);
    letters().HelpAddLetter();
    int hinted = -1;
    for (int j = 0; j < slots(); ++j)
        if (!slotLetter(j).empty()) hinted = j;
    ASSERT_NE(hinted, -1);
    EXPECT_FALSE(slot(hinted).hitEnabled());

    // A tap on the hinted slot gives nothing back.
    tapSlot(hinted);
    EXPECT_EQ(slotLetter(hinted), tileLetter(tarAt(hinted)));

    // The other letters, tapped in answer order, land around it and spell the word.
    for (int j = 0; j < slots(); ++j)
        if (j != hinted) tapTile(tarAt(j));
    EXPECT_EQ(spelled(), "ბროწეული");
    EXPECT_TRUE(gc().win);
}

TEST_F(Answer, FullSlotsTakeNoMoreLettersAndEmptySlotsGiveNothingBack) {
    startAt(68);  // "კუ"
    tapSlot(0);   // empty: nothing to give back
    EXPECT_TRUE(audio.take().empty());
    EXPECT_EQ(AllSymbolsScr::lettersPressed, 0);

    tapTile(tarAt(1));
    tapTile(tarAt(1) == 0 ? 1 : 0);  // any other tile: slot 1 now holds its letter
    audio.take();
    int spare = -1;
    for (int i = 0; i < kTileCount && spare < 0; ++i)
        if (onKeyboard(i)) spare = i;
    ASSERT_GE(spare, 0);
    tapTile(spare);
    EXPECT_TRUE(onKeyboard(spare)) << "nothing placed, the tile stays";
    EXPECT_EQ(AllSymbolsScr::lettersPressed, 2);
    EXPECT_TRUE(audio.take().empty()) << "the full wrong answer was reported already";
}

TEST_F(Answer, ARepeatedLetterBringsBackTheEarlierTile) {
    startAt(23);  // "ბორბალი": "ბ" at 0 and 3
    const int early = std::min(tarAt(0), tarAt(3));
    const int late = std::max(tarAt(0), tarAt(3));
    tapTile(late);
    tapTile(tarAt(1));
    tapTile(tarAt(2));
    tapTile(early);
    ASSERT_EQ(slotLetter(0), "ბ");
    ASSERT_EQ(slotLetter(3), "ბ");
    audio.take();

    tapSlot(0);
    EXPECT_EQ(slotLetter(0), "");
    EXPECT_EQ(slotLetter(3), "ბ");
    EXPECT_TRUE(onKeyboard(early));
    EXPECT_FALSE(tile(late).shown());
    EXPECT_FALSE(tile(late).hitEnabled());
    EXPECT_EQ(AllSymbolsScr::lettersPressed, 3);
    EXPECT_EQ(audio.take(), std::vector<std::string>{"DelLetter"});
}

TEST_F(Answer, WrongAnswerIsReportedOnceAndAgainAfterAGiveBack) {
    startAt(0);
    spellBackwards();
    EXPECT_NE(spelled(), "ბროწეული");
    std::vector<std::string> played = audio.take();
    EXPECT_EQ(count(played, "Wrong"), 1);
    EXPECT_TRUE(letters().lose);
    for (int j = 0; j < slots(); ++j) EXPECT_EQ(slotColour(j), AllSymbolsScr::kRed) << j;

    tapSlot(0);
    EXPECT_FALSE(letters().lose);
    for (int j = 0; j < slots(); ++j) EXPECT_EQ(slotColour(j), AllSymbolsScr::kWhite) << j;
    // The tile that came back fills the gap again: the same wrong answer, judged anew.
    int back = -1;
    for (int i = 0; i < kTileCount; ++i)
        if (onKeyboard(i) && tileLetter(i) == "ი" && back < 0) back = i;
    ASSERT_GE(back, 0);
    audio.take();
    tapTile(back);
    EXPECT_EQ(audio.take(), (std::vector<std::string>{"Write", "Wrong"}));
    EXPECT_TRUE(letters().lose);
    EXPECT_EQ(slotColour(0), AllSymbolsScr::kRed);
}

TEST_F(Answer, NothingTakesTapsOnceTheLevelIsWon) {
    startAt(68);
    solve();
    ASSERT_TRUE(gc().win);
    audio.take();
    int spare = -1;
    for (int i = 0; i < kTileCount && spare < 0; ++i)
        if (onKeyboard(i)) spare = i;
    // The success banner slides over the keyboard; taps are refused even where it does not reach.
    for (int i = 0; i < 20; ++i) frame();
    find("Right").setLocalPosition({0.f, -1000.f});
    tapTile(spare);
    tapSlot(0);
    EXPECT_TRUE(onKeyboard(spare));
    EXPECT_EQ(slotLetter(0), "კ");
    EXPECT_TRUE(audio.take().empty());
}

}  // namespace
}  // namespace surati::testing
