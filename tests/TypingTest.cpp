#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "PlayFixture.h"
#include "RunScript.h"
#include "answer/Typing.h"
#include "game/Words.h"
#include "platform/Strings.h"

namespace surati::testing {
namespace {

TEST(TypingLayout, KeysGiveTheirLetters) {
    struct Case {
        std::string key;
        std::string letter;
    };
    const std::vector<Case> cases = {{"q", "ქ"},
                                     {"w", "წ"},
                                     {"e", "ე"},
                                     {"r", "რ"},
                                     {"t", "ტ"},
                                     {"y", "ყ"},
                                     {"u", "უ"},
                                     {"i", "ი"},
                                     {"o", "ო"},
                                     {"p", "პ"},
                                     {"a", "ა"},
                                     {"s", "ს"},
                                     {"d", "დ"},
                                     {"f", "ფ"},
                                     {"g", "გ"},
                                     {"h", "ჰ"},
                                     {"j", "ჯ"},
                                     {"k", "კ"},
                                     {"l", "ლ"},
                                     {"z", "ზ"},
                                     {"x", "ხ"},
                                     {"c", "ც"},
                                     {"v", "ვ"},
                                     {"b", "ბ"},
                                     {"n", "ნ"},
                                     {"m", "მ"},
                                     // Shift: seven keys have letters of their own ...
                                     {"W", "ჭ"},
                                     {"R", "ღ"},
                                     {"T", "თ"},
                                     {"S", "შ"},
                                     {"J", "ჟ"},
                                     {"Z", "ძ"},
                                     {"C", "ჩ"},
                                     // ... the others type the lower-case key's letter.
                                     {"Q", "ქ"},
                                     {"E", "ე"},
                                     {"A", "ა"},
                                     {"M", "მ"},
                                     // A Georgian layout types the letter itself; an upper-case
                                     // letter its lower-case form.
                                     {"ქ", "ქ"},
                                     {"ჭ", "ჭ"},
                                     {"ჰ", "ჰ"},
                                     {"\u1C90", "ა"},
                                     {"\u1CB0", "ჰ"},
                                     // Nothing else is a letter.
                                     {"1", ""},
                                     {" ", ""},
                                     {"", ""},
                                     {"é", ""},
                                     {"ab", ""},
                                     {"\xE1\x83", ""},
                                     {"\xC1\xA1", ""},
                                     {"\xFF", ""},
                                     {"[", ""}};
    for (const Case& c : cases) EXPECT_EQ(letterForKey(c.key), c.letter) << "key '" << c.key << "'";
}

TEST(TypingLayout, EveryLetterOfTheAlphabetHasALatinKey) {
    std::set<std::string> typed;
    for (char k = 'a'; k <= 'z'; ++k) typed.insert(std::string(letterForKey(std::string(1, k))));
    for (char k = 'A'; k <= 'Z'; ++k) typed.insert(std::string(letterForKey(std::string(1, k))));
    std::set<std::string> letters(alphabet().begin(), alphabet().end());
    EXPECT_EQ(typed, letters);
    EXPECT_EQ(typed.size(), 33u);
}

class Typing : public PlayFixture {
  protected:
    // One key and the frame that takes it, as a front end hands it over.
    void key(Key k, std::string_view character = {}) {
        EXPECT_NE(typeKey(*engine, k, character), KeyStep::FrameFirst);
        frame();
    }
    void type(std::string_view text) {
        for (const std::string& c : platform::splitLetters(text)) key(Key::Letter, c);
    }
    // Everything a tap on the board could change.
    struct Board {
        std::string spelled;
        std::vector<bool> onKeyboard;
        int pressed = 0;
        bool operator==(const Board&) const = default;
    };
    Board board() {
        Board b{spelled(), {}, AllSymbolsScr::lettersPressed};
        for (int i = 0; i < kTileCount; ++i) b.onKeyboard.push_back(onKeyboard(i));
        return b;
    }
};

TEST_F(Typing, ALetterTapsTheFirstTileThatCarriesIt) {
    startAt(23);  // "ბორბალი": "ბ" twice
    const int early = std::min(tarAt(0), tarAt(3));
    const int late = std::max(tarAt(0), tarAt(3));
    type("b");
    EXPECT_EQ(slotLetter(0), "ბ");
    EXPECT_FALSE(onKeyboard(early)) << "the first tile in index order goes first";
    EXPECT_TRUE(onKeyboard(late));
    EXPECT_EQ(audio.take(), std::vector<std::string>{"Write"});
    type("b");
    EXPECT_FALSE(onKeyboard(late)) << "then the next one that carries the letter";
    audio.take();

    // A letter that no tile carries, and keys that are no letter, do nothing.
    std::string missing;
    for (std::string_view l : alphabet()) {
        bool carried = false;
        for (int i = 0; i < kTileCount; ++i) carried = carried || tileLetter(i) == l;
        if (!carried) missing = l;
    }
    ASSERT_FALSE(missing.empty());
    const Board before = board();
    for (std::string_view k : {std::string_view(missing), std::string_view("1"),
                               std::string_view(" "), std::string_view("\xFF")})
        EXPECT_EQ(typeKey(*engine, Key::Letter, k), KeyStep::Ignored) << k;
    frame();
    EXPECT_EQ(board(), before);
    EXPECT_EQ(audio.take(), std::vector<std::string>{});
}

TEST_F(Typing, BackspaceGivesBackTheLastLetterAPlayerPlaced) {
    startAt(0);  // "ბროწეული"
    EXPECT_EQ(typeKey(*engine, Key::Backspace), KeyStep::Ignored) << "nothing to give back";
    frame();
    type("brow");
    audio.take();
    key(Key::Backspace);
    EXPECT_EQ(spelled(), "ბრო");
    EXPECT_TRUE(onKeyboard(tarAt(3)));
    EXPECT_EQ(AllSymbolsScr::lettersPressed, 3);
    EXPECT_EQ(audio.take(), std::vector<std::string>{"DelLetter"});

    // A slot filled by the letter hint takes no taps, so Backspace passes over it.
    prefs.setInt(keys::Almaz, 100);
    letters().HelpAddLetter();
    frame();
    int hinted = -1;
    for (int j = 0; j < slots(); ++j)
        if (!slot(j).hitEnabled()) hinted = j;
    ASSERT_GE(hinted, 0);
    const std::string hint = slotLetter(hinted);
    for (int n = 0; n < slots(); ++n) key(Key::Backspace);
    EXPECT_EQ(slotLetter(hinted), hint);
    for (int j = 0; j < slots(); ++j)
        if (j != hinted) {
            EXPECT_EQ(slotLetter(j), "") << j;
        }
    EXPECT_EQ(AllSymbolsScr::lettersPressed, 1);
}

TEST_F(Typing, TheWordTypedAndEnterReachTheNextLevel) {
    startAt(0);
    EXPECT_EQ(typeKey(*engine, Key::Enter), KeyStep::Ignored) << "no success banner yet";
    type("BrOwEULI");  // shifted keys without letters of their own: the same letters
    EXPECT_TRUE(gc().win);
    seconds(0.5);
    key(Key::Enter);
    EXPECT_EQ(prefs.getInt(keys::NumberQ), 1);
    key(Key::Enter);  // the banner is still leaving: the advance's own guard holds
    seconds(2);
    EXPECT_EQ(prefs.getInt(keys::NumberQ), 1);
    EXPECT_FALSE(gc().win);
    EXPECT_EQ(find("NumberQ").getText(), "Lv. 2");
}

TEST_F(Typing, KeysAreRefusedWhereATapIs) {
    startAt(0);
    type("brow");
    audio.take();
    const Board before = board();

    // Under the hint menu: nothing on the board moves, and nothing on the panel is pressed.
    click("Advice");
    seconds(0.5);
    audio.take();
    const float open = find("HushumMenu").worldPosition().x;
    ASSERT_GT(open, -540.f) << "the hint menu is on screen";
    for (std::string_view k : {"e", "u", "l", "i"})
        EXPECT_EQ(typeKey(*engine, Key::Letter, k), KeyStep::Ignored) << k;
    EXPECT_EQ(typeKey(*engine, Key::Backspace), KeyStep::Ignored);
    frame();
    EXPECT_EQ(board(), before);
    EXPECT_EQ(find("HushumMenu").worldPosition().x, open) << "still open";
    EXPECT_TRUE(audio.take().empty());
    click("ExitAdvice");
    seconds(0.5);

    // While `win` is set a tile takes no tap, typed or not.
    type("euli");
    ASSERT_TRUE(gc().win);
    const Board won = board();
    audio.take();
    for (int i = 0; i < kTileCount; ++i)
        if (onKeyboard(i)) type(tileLetter(i));
    key(Key::Backspace);
    EXPECT_EQ(board(), won);
    EXPECT_TRUE(audio.take().empty());
}

TEST_F(Typing, TheMenuCoversTheBoard) {
    startAt(0);
    click("BackToMenu");
    seconds(1);
    const Board before = board();
    for (std::string_view k : {"b", "r"})
        EXPECT_EQ(typeKey(*engine, Key::Letter, k), KeyStep::Ignored) << k;
    frame();
    EXPECT_EQ(board(), before);
}

TEST_F(Typing, AKeyWaitsForAnEarlierTapOfTheSameFrame) {
    startAt(23);
    ASSERT_EQ(typeKey(*engine, Key::Letter, "b"), KeyStep::Delivered);
    // Its tile is still on the keyboard until the frame runs: the second "b"
    // must wait for it, or it would tap the same tile again.
    EXPECT_EQ(typeKey(*engine, Key::Letter, "b"), KeyStep::FrameFirst);
    frame();
    ASSERT_EQ(typeKey(*engine, Key::Letter, "b"), KeyStep::Delivered);
    frame();
    EXPECT_EQ(slotLetter(0) + slotLetter(1), "ბბ");
}

// The runner's keyboard, through the real program.
TEST(TypingEndToEnd, ScriptsTypeAndPressKeys) {
    std::filesystem::path data = makeTempDir();
    ScriptRun run = runScript(
        "frames 1\nclick Play\nwait 0.5\n"
        "type bro\nkey Backspace\ntype oweuli\n"  // one letter taken back and typed again
        "wait 0.5\ndump -\nkey Enter\nwait 2\ndump -\nkey Escape\nwait 1\ndump -\n",
        data);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.snapshots.size(), 3u);
    EXPECT_EQ(run.snapshots[0]["game"]["win"], true);
    EXPECT_EQ(run.snapshots[0]["game"]["playerAnswer"], "ბროწეული");
    EXPECT_EQ(run.snapshots[1]["prefs"]["NumberQ"], 1);
    EXPECT_EQ((*object(run.snapshots[1], "NumberQ"))["text"]["text"], "Lv. 2");
    // Escape is the back key: the game screen leaves for the menu.
    EXPECT_EQ((*object(run.snapshots[1], "BgGame"))["x"], 0);
    EXPECT_EQ((*object(run.snapshots[2], "BgMenu"))["x"], 0);

    for (const std::string bad : {"type\n", "type a b\n", "key\n", "key F1\n", "key enter\n"}) {
        ScriptRun r = runScript(bad, data);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("script line 1:"), std::string::npos) << bad << r.err;
    }
    std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace surati::testing
