/*
 * Checks what the game looks like just after it starts: the word list behind the levels, the
 * stored preferences, the picture grid, the answer slots, the letter tiles and their fade-in. The
 * StartUp tests work in process: they fill prefs, call startGame, then read the nodes reached
 * through gc(). That order matters, because the level and balance under test must be stored before
 * the start that reads them. The static GameController::tar holds tile indexes in spelling order
 * and links the dealt tiles to the word. The Runner tests cover the same start from outside, by
 * feeding a script to the program and reading its JSON snapshot or its error text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "GameFixture.h"
#include "RunScript.h"
#include "game/Words.h"
#include "platform/Strings.h"

namespace surati::testing {
namespace {

// Levels are indexes into this list, so the positions are pinned as well as the size. Two words
// occur twice, at 195 and 386 and at 277 and 407, and the later tests rely on those indexes.
TEST(WordList, HoldsTheLevelsAndTheAlphabet) {
    const auto& words = wordList();
    ASSERT_EQ(words.size(), 415u);
    EXPECT_EQ(words[0], "ბროწეული");
    EXPECT_EQ(words[414], "სელაპი");
    EXPECT_EQ(words[195], "სკამი");
    EXPECT_EQ(words[386], "სკამი");
    EXPECT_EQ(words[277], "ტანკი");
    EXPECT_EQ(words[407], "ტანკი");

    std::set<std::string> letters(alphabet().begin(), alphabet().end());
    ASSERT_EQ(letters.size(), 33u);
    // A multiset keeps duplicates, so count gives how often a word occurs; a plain set would
    // report 1 for every word.
    std::multiset<std::string_view> seen(words.begin(), words.end());
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Georgian letters take several bytes each in UTF-8, so the length limits of 2 to 11 must
        // be measured on split letters, not on the byte size of the string.
        std::vector<std::string> w = platform::splitLetters(words[i]);
        EXPECT_GE(w.size(), 2u) << i;
        EXPECT_LE(w.size(), 11u) << i;
        for (const std::string& l : w) EXPECT_TRUE(letters.count(l)) << i << " " << l;
        // Only the two known pairs repeat.
        if (words[i] != "სკამი" && words[i] != "ტანკი") {
            EXPECT_EQ(seen.count(words[i]), 1u) << i;
        }
    }
}

// Unicode defines capital forms for Georgian letters, so a full Unicode upper-casing would change
// them. toUpper must raise only the Latin letters and pass the rest through.
TEST(UpperCase, LeavesGeorgianLettersAlone) {
    for (std::string_view l : alphabet()) EXPECT_EQ(platform::toUpper(l), l);
    EXPECT_EQ(platform::toUpper("Lv. abc"), "LV. ABC");
}

class StartUp : public GameFixture {};

TEST_F(StartUp, FirstRunGivesAHundredDiamondsAndLevelOne) {
    startGame();
    EXPECT_EQ(prefs.getInt(keys::Almaz), 100);
    EXPECT_EQ(gc().ScoreText.getText(), "100");
    EXPECT_EQ(gc().NumberQ.getText(), "Lv. 1");
    EXPECT_EQ(spelledByTar(), "ბროწეული");
    EXPECT_EQ(prefs.getString(keys::Music), "Yes");
}

TEST_F(StartUp, LaterStartsKeepTheBalanceButLevelOneResetsIt) {
    struct Case {
        int level;
        int stored;
        int expected;
    };
    // Index 0 gives 100 whatever was stored, so 37 is overwritten. At index 5 a stored 0 stays 0:
    // an empty balance past the first level is not taken for a missing one.
    for (Case c : {Case{0, 37, 100}, Case{0, 0, 100}, Case{5, 0, 0}, Case{5, 77, 77}}) {
        // Clearing prefs keeps the values of the previous case from leaking into this start.
        prefs = {};
        prefs.setInt(keys::NumberQ, c.level);
        prefs.setInt(keys::Almaz, c.stored);
        startGame();
        EXPECT_EQ(prefs.getInt(keys::Almaz), c.expected) << c.level << "/" << c.stored;
        EXPECT_EQ(gc().ScoreText.getText(), std::to_string(c.expected));
        EXPECT_EQ(gc().score, 0) << "the start-up shows the balance without writing score";
    }
}

TEST_F(StartUp, StoredLevelPicksWordPictureLabelAndGrid) {
    struct Case {
        int stored;
        std::string word;
        int shownNumber;
        int cells;
    };
    // The cases sit on the edges. Index 29 is the last level with 25 cells and 30 the first with
    // 36. Index 414 is the last word, so 415 and 100000 are pulled down to it, and -3 is pulled up
    // to 0.
    const Case cases[] = {
        {29, "ტელეფონი", 30, 25},    {30, "ასკილი", 31, 36},   {195, "სკამი", 196, 36},
        {386, "სკამი", 387, 36},     {414, "სელაპი", 415, 36}, {415, "სელაპი", 415, 36},
        {100000, "სელაპი", 415, 36}, {-3, "ბროწეული", 1, 25},
    };
    for (const Case& c : cases) {
        prefs = {};
        prefs.setInt(keys::NumberQ, c.stored);
        startGame();
        SCOPED_TRACE(c.stored);
        // The label counts from 1 and the stored index from 0: a stored 100000 shows 415 and is
        // written back as 414.
        int index = c.shownNumber - 1;
        EXPECT_EQ(spelledByTar(), c.word);
        EXPECT_EQ(gc().NumberQ.getText(), "Lv. " + std::to_string(c.shownNumber));
        EXPECT_EQ(GameController::numberQuestion, c.shownNumber);
        EXPECT_EQ(prefs.getInt(keys::NumberQ), index) << "an index outside the list is put back";
        // The picture: none here (the test has no assets), but the size and cells follow the level.
        int n = c.cells == 36 ? 6 : 5;
        const platform::GridElement* g = gc().VandakOpshi2.grid();
        // The grid is 800 units on a side whatever the level, so five cells a side are 160 wide
        // and six are about 133.3.
        EXPECT_FLOAT_EQ(g->cellW, 800.f / n);
        EXPECT_FLOAT_EQ(g->cellH, 800.f / n);
        for (int i = 0; i < kCellCount; ++i) {
            Node cell = gc().Vandak2[i];
            if (i < c.cells) {
                EXPECT_TRUE(cell.visible()) << i;
                EXPECT_FLOAT_EQ(cell.image()->alpha, 1.f) << i;
                EXPECT_FLOAT_EQ(cell.hit()->w, 800.f / n) << i;
            } else {
                EXPECT_FALSE(cell.shown()) << "cells past a 5 x 5 grid stay hidden: " << i;
            }
        }
    }
}

TEST_F(StartUp, SamePictureIndexPerLevelEvenForRepeatedWords) {
    // With a picture folder, each level gets its own picture, by index.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "surati-pictures-test";
    std::filesystem::create_directories(dir / "Sprites/Teams");
    // The file content does not matter, since the test compares the chosen picture name and not
    // its pixels. Index 277 gets no file on purpose.
    for (int i : {195, 386})
        std::ofstream(dir / "Sprites/Teams" / (std::to_string(i) + ".png")) << "x";
    pictures = platform::Pictures(dir);
    for (int i : {195, 386, 277}) {
        prefs = {};
        prefs.setInt(keys::NumberQ, i);
        startGame();
        // The expected name is relative to the picture folder and carries no extension.
        std::string expected = i == 277 ? "" : "Sprites/Teams/" + std::to_string(i);
        EXPECT_EQ(gc().Nkary.image()->picture, expected) << "a missing picture leaves none";
    }
    std::filesystem::remove_all(dir);
}

TEST_F(StartUp, AnswerGridAndSlotsFollowTheWordLength) {
    // The cell shrinks from nine letters on: 75, then 67, 65 and 59. The hit width and the text
    // size hold at 75 and 56 through ten letters and drop only at eleven.
    struct Case {
        int level;
        std::size_t letters;
        float cell;
        float hit;
        float textSize;
    };
    // 2, 8, 9, 10 and 11 letters.
    for (Case c : {Case{68, 2, 75, 75, 56}, Case{0, 8, 75, 75, 56}, Case{1, 9, 67, 75, 56},
                   Case{26, 10, 65, 75, 56}, Case{5, 11, 59, 59, 40}}) {
        prefs = {};
        prefs.setInt(keys::NumberQ, c.level);
        startGame();
        SCOPED_TRACE(c.level);
        // This must stop the test on a mismatch, because the loop below indexes CurrSymbols up to
        // the expected letter count.
        ASSERT_EQ(gc().CurrSymbols.size(), c.letters);
        EXPECT_EQ(GameController::tar.size(), c.letters);
        const platform::GridElement* g = find("CurrSymbols").grid();
        EXPECT_FLOAT_EQ(g->cellW, c.cell);
        EXPECT_FLOAT_EQ(g->cellH, c.cell);
        for (std::size_t j = 0; j < c.letters; ++j) {
            Node slot = gc().CurrSymbols[j];
            EXPECT_EQ(slot.name(), "CurrSymbolsObj" + std::to_string(j));
            EXPECT_EQ(slot.parent(), gc().AddPustVandak);
            EXPECT_FLOAT_EQ(slot.hit()->w, c.hit);
            EXPECT_FLOAT_EQ(slot.child("Text").text()->maxSize, c.textSize);
            EXPECT_EQ(slot.child("Text").getText(), "");
        }
        // Slots fit the answer row side by side, in the grid's own units.
        frame();
        // The first and last slots lie one cell less than the letter count apart: 7 * 75 = 525 for
        // eight letters, 10 * 59 = 590 for eleven.
        EXPECT_NEAR(
            gc().CurrSymbols.back().localPosition().x - gc().CurrSymbols.front().localPosition().x,
            c.cell * static_cast<float>(c.letters - 1), 1e-3);
    }
}

TEST_F(StartUp, TheDealPutsEveryLetterOnItsOwnTileOverManySeeds) {
    for (int level : {23, 68, 5, 172}) {  // a repeated letter, the shortest, the longest
        for (std::uint64_t seed = 1; seed <= 40; ++seed) {
            prefs = {};
            prefs.setInt(keys::NumberQ, level);
            startGame(seed);
            const auto& tar = GameController::tar;
            // A word with a repeated letter needs a separate tile for each occurrence. The set
            // drops equal indexes, so a tile used twice makes it smaller than tar.
            std::set<int> distinct(tar.begin(), tar.end());
            ASSERT_EQ(distinct.size(), tar.size()) << level << " seed " << seed;
            ASSERT_EQ(spelledByTar(), std::string(wordList()[level]));
            // Tiles that are not part of the word are checked too: each must carry exactly one
            // letter of the alphabet.
            for (int t = 0; t < kTileCount; ++t) {
                std::string l = tileLetter(t);
                ASSERT_NE(l, "-");
                ASSERT_EQ(platform::splitLetters(l).size(), 1u);
                ASSERT_TRUE(std::find(alphabet().begin(), alphabet().end(), l) != alphabet().end());
            }
        }
    }
}

TEST_F(StartUp, TilesAndSlotsFadeInOneAfterAnother) {
    startGame();
    // Right after the set-up: tile 0 fading in, the last tile not yet started;
    // slot 0 fading in and the later slots dimming.
    for (Node& tile : gc().Klavyaturan) {
        // Image and text are set to zero by hand so that the sequence started below has to raise
        // both from nothing.
        tile.image()->alpha = 0.f;
        tile.child("Text").text()->alpha = 0.f;
    }
    engine->startSequence(gc().node(), gc().KlavyaturanaHaytnvum());
    frames(3);
    EXPECT_GT(gc().Klavyaturan[0].image()->alpha, 0.f);
    EXPECT_EQ(gc().Klavyaturan[13].image()->alpha, 0.f)
        << "tile 13 starts after 13 waits of 0.03 s";
    // The last tile starts after 13 * 0.03 = 0.39 s, so one second leaves about 0.6 s for its own
    // fade.
    seconds(1.0);
    for (Node& tile : gc().Klavyaturan) {
        EXPECT_FLOAT_EQ(tile.image()->alpha, 1.f);
        EXPECT_FLOAT_EQ(tile.child("Text").text()->alpha, 1.f);
    }
    for (Node& slot : gc().CurrSymbols) EXPECT_FLOAT_EQ(slot.image()->alpha, 1.f);
}

TEST(Runner, FirstLevelFromTheRealProgram) {
    std::filesystem::path data = makeTempDir();
    // The new data directory holds no preferences, so this is a first run, and the fixed seed
    // makes the deal repeatable.
    ScriptRun run = runScript("frames 60\ndump -\n", data, "--seed 7");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.snapshots.size(), 1u);
    const nlohmann::json& s = run.snapshots[0];
    EXPECT_EQ(s["prefs"]["Almaz"], 100);
    EXPECT_EQ((*object(s, "NumberQ"))["text"]["text"], "Lv. 1");
    EXPECT_EQ((*object(s, "ScoreText"))["text"]["text"], "100");
    std::string spelled;
    // The word is rebuilt from the snapshot alone: each index in tar names a SymbolObj, whose path
    // leads to the Text child holding the letter.
    for (int t : s["game"]["tar"]) {
        spelled +=
            (*objectAt(s, (*object(s, "SymbolObj" + std::to_string(t)))["path"].get<std::string>() +
                              "/Text"))["text"]["text"]
                .get<std::string>();
    }
    EXPECT_EQ(spelled, "ბროწეული");
    for (int i = 0; i < 36; ++i) {
        const nlohmann::json& cell = *object(s, "Kletka" + std::to_string(i));
        EXPECT_EQ(cell["visible"], i < 25) << i;
        if (i < 25) {
            EXPECT_EQ(cell["image"]["alpha"], 1.0) << i;
        }
    }
    for (int j = 0; j < 8; ++j) {
        const nlohmann::json* slot = object(s, "CurrSymbolsObj" + std::to_string(j));
        // The pointer is null when no object has that name, so it is checked before the next line
        // reads through it.
        ASSERT_TRUE(slot) << j;
        EXPECT_TRUE((*slot)["visible"].get<bool>());
    }
    EXPECT_FALSE(object(s, "CurrSymbolsObj8"));
    // The same seed gives the same deal.
    ScriptRun again = runScript("frames 60\ndump -\n", makeTempDir(), "--seed 7");
    // The second run has its own new directory, so nothing saved by the first can influence it and
    // only the seed is shared.
    ASSERT_EQ(again.snapshots.size(), 1u);
    EXPECT_EQ(again.snapshots[0]["game"]["tar"], s["game"]["tar"]);
    std::filesystem::remove_all(data);
}

TEST(Runner, MalformedLinesStopWithTheirLineNumber) {
    struct Case {
        std::string script;
        std::string message;
    };
    for (const Case& c : {Case{"frames 1\nfly away\n", "line 2"}, Case{"frames x\n", "line 1"},
                          Case{"# note\nclick NoSuchOperation\n", "line 2"},
                          Case{"tap NoSuchObject\n", "line 1"}}) {
        ScriptRun run = runScript(c.script, makeTempDir());
        EXPECT_EQ(run.status, 2) << c.script;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace surati::testing
