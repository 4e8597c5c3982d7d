// The window's fonts: every letter the game shows, a clear word when they
// are missing, and text fitted to its box.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "DrawnFixture.h"
#include "RunScript.h"
#include "app/front/AdOverlay.h"
#include "app/window/Fonts.h"
#include "game/Words.h"
#include "platform/FrameList.h"
#include "platform/Strings.h"

namespace surati::testing {
namespace {

class GlyphCoverage : public GameFixture {};

TEST_F(GlyphCoverage, EveryTextTheGameShowsHasItsGlyphs) {
    std::ostringstream err;
    auto fonts = window::Fonts::open(err);
    ASSERT_TRUE(fonts) << err.str();
    std::vector<std::string> texts;
    for (std::string_view w : wordList()) {
        texts.emplace_back(w);
        texts.push_back(platform::toUpper(w));
    }
    for (std::string_view l : alphabet()) texts.emplace_back(l);
    // What the game writes at run time: levels, balances, prices and prizes.
    for (const char* t :
         {"Lv. 1", "Lv. 415", "+2", "+20", "-15", "-40", "0123456789", "×", "<", "+", "-"})
        texts.emplace_back(t);
    startGame();
    std::size_t fromScene = 0;
    for (const platform::Node& n : engine->scene().drawOrder()) {
        if (const platform::TextElement* t = n.text(); t && !t->text.empty()) {
            texts.push_back(t->text);
            ++fromScene;
        }
    }
    EXPECT_GT(fromScene, 30u) << "the scene's texts were not walked";
    // The window's own: the advert card.
    front::AdOverlay overlay;
    for (const platform::Node& n : overlay.scene().drawOrder())
        if (const platform::TextElement* t = n.text(); t && !t->text.empty())
            texts.push_back(t->text);
    texts.emplace_back("ვიდეო");
    for (const std::string& t : texts) {
        EXPECT_EQ(codes(fonts->missing(t)), "") << t;
        EXPECT_EQ(codes(fonts->missing(t, true)), "") << t << " (bold)";
    }
    // And the check does see a letter no face has.
    EXPECT_EQ(fonts->missing("a\U000E0100b"), U"\U000E0100");
}

TEST(Fonts, AMissingFontIsOneClearLine) {
    std::filesystem::path empty = makeTempDir();
    std::ostringstream err;
    EXPECT_EQ(window::Fonts::open(err, {empty}), nullptr);
    std::string said = err.str();
    EXPECT_NE(said.find("font"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    std::filesystem::remove_all(empty);
}

TEST(Fonts, FitsTheLargestSizeThatFitsAndWrapsAtSpaces) {
    std::ostringstream err;
    auto fonts = window::Fonts::open(err);
    ASSERT_TRUE(fonts) << err.str();
    auto fit = [&](const char* text, int maxPx, int w, int h) {
        platform::FittedText f = platform::fitText(*fonts, text, maxPx, w, h, false);
        EXPECT_TRUE(f.fits) << text;
        for (float lw : f.widths) EXPECT_LE(lw, w) << text;
        EXPECT_LE(static_cast<float>(f.lines.size()) * f.metrics.height, h) << text;
        return f;
    };
    // Room to spare: drawn at the largest size.
    EXPECT_EQ(fit("Lv. 12", 40, 800, 200).px, 40);
    // A narrow box makes it smaller; a larger box never makes it smaller.
    int narrow = fit("ფორთოხალი", 80, 200, 200).px;
    int wide = fit("ფორთოხალი", 80, 400, 200).px;
    EXPECT_LT(narrow, 80);
    EXPECT_GE(wide, narrow);
    // Two words in a tall box go on two lines rather than shrink.
    platform::FittedText two = fit("სხვა თამაშები", 60, 300, 300);
    platform::FittedText one = fit("სხვა თამაშები", 60, 300, 80);
    EXPECT_GT(two.px, one.px);
    EXPECT_EQ(two.lines.size(), 2u);
    EXPECT_EQ(one.lines.size(), 1u);
    // A line as drawn is as wide as measured and as tall as the face's line.
    SDL_Surface* line = fonts->renderLine("სხვა", 40, false);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->w, static_cast<int>(fonts->width("სხვა", 40, false)));
    EXPECT_EQ(line->h, static_cast<int>(fonts->line(40, false).height));
    platform::Ink ink = fonts->ink("სხვა", 40, false);
    EXPECT_GT(ink.top, 0.f);
    EXPECT_LT(ink.bottom, line->h);
    SDL_FreeSurface(line);
    EXPECT_EQ(fonts->renderLine("", 40, false), nullptr);
    EXPECT_TRUE(fonts->ink(" ", 40, false).empty());
}

}  // namespace
}  // namespace surati::testing
