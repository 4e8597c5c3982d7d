#include <gtest/gtest.h>

#include <set>

#include "GameFixture.h"
#include "RunScript.h"
#include "game/Words.h"
#include "platform/Strings.h"

namespace surati::testing {
namespace {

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
    std::multiset<std::string_view> seen(words.begin(), words.end());
    for (std::size_t i = 0; i < words.size(); ++i) {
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

}  // namespace
}  // namespace surati::testing
