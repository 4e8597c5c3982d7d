/*
 * Checks the way between the menu and the game screen, along with the store links, the exit and
 * the sound switch. A test calls a menu method or presses a button by its name, lets frames or
 * seconds pass, and then compares positions, the cells' tap flags, stored settings and the
 * recorded sounds, links and banner calls. Those records pile up until they are emptied, so a test
 * takes or clears them before the step it wants to measure. Cell locks show after a single frame,
 * while the slides need 0.3 seconds to reach their end positions.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BuildSettings.h"
#include "GameFixture.h"
#include "screens/Links.h"

namespace surati::testing {
namespace {

// Counts what the game asks of the banner.
class FakeBanner : public platform::Banner {
  public:
    // The record belongs to the test, not to the fake, so it stays readable after the game has
    // taken ownership of the banner. The vector must outlive the fake.
    explicit FakeBanner(std::vector<std::string>& calls) : calls_(calls) {}
    void load(const platform::AdRequest&) override { calls_.push_back("load"); }
    void show() override { calls_.push_back("show"); }
    void hide() override { calls_.push_back("hide"); }

  private:
    std::vector<std::string>& calls_;
};

// A picture folder holding only the game screen's background.
std::filesystem::path makeTempDirForPictures() {
    // The name is fixed, so the folder outlasts the test unless the caller removes it.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "surati-menu-pictures";
    std::filesystem::create_directories(dir / "Sprites");
    // One byte is no real image, but the test compares only the name the game assigns, which has
    // no extension.
    std::ofstream(dir / "Sprites/bgfon.png") << "x";
    return dir;
}

class Menu : public GameFixture {
  protected:
    // The fake goes in after the start, so whatever the game asks of its banner while starting is
    // not in the list.
    void startWithBanner() {
        startGame();
        gc().bannerV = std::make_unique<FakeBanner>(banner);
    }
    float localX(const char* name) { return find(name).localPosition().x; }
    float worldX(const char* name) { return find(name).worldPosition().x; }
    // One flag per cell in the order of Vandak2, so index 6 here is the cell whose stored key is
    // kletka(6).
    std::vector<bool> hits() {
        std::vector<bool> h;
        for (const Node& c : gc().Vandak2) h.push_back(c.hitEnabled());
        return h;
    }
    std::vector<std::string> banner;
};

TEST_F(Menu, PlayOpensTheGameScreenAndItsCells) {
    std::filesystem::path dir = makeTempDirForPictures();
    pictures = platform::Pictures(dir);
    // The value is 0 and the cell still counts as opened, since open[6] is expected to stay false
    // below: the key's presence decides, not its number.
    prefs.setInt(keys::kletka(6), 0);
    startWithBanner();
    EXPECT_EQ(hits(), std::vector<bool>(kCellCount, false));

    // Set by hand, so that finding it false afterwards proves that Play cleared it.
    menu().backmenu = true;
    menu().Play();
    EXPECT_FALSE(menu().backmenu);
    EXPECT_EQ(gc().Opshi.child("Game/BgGame").image()->picture, "Sprites/bgfon");
    EXPECT_EQ(audio.take(), std::vector<std::string>{"Click"});
    EXPECT_EQ(banner, std::vector<std::string>{"show"});
    EXPECT_EQ(hits(), std::vector<bool>(kCellCount, false)) << "locked until the frame ends";
    frame();
    std::vector<bool> open(kCellCount, true);
    open[6] = false;
    EXPECT_EQ(hits(), open);
    seconds(0.3);
    EXPECT_FLOAT_EQ(localX("BgMenu"), -1300.f);
    EXPECT_FLOAT_EQ(localX("BgGame"), 0.f);
    std::filesystem::remove_all(dir);
}

// With no background to be found, the image must end with an empty name instead of the name that
// was looked for.
TEST_F(Menu, AMissingBackgroundLeavesNoPicture) {
    startGame();
    click("Play");
    EXPECT_EQ(gc().Opshi.child("Game/BgGame").image()->picture, "");
}

TEST_F(Menu, BackToMenuClosesThreePanelsAndLocksEveryCell) {
    startWithBanner();
    click("Play");
    seconds(0.3);
    tap("Kletka2");
    aao().Advice();
    aao().NoInternet();
    seconds(0.5);
    // Drops what opening the panels recorded, so the lists below hold only what BackToMenu does.
    audio.take();
    banner.clear();

    menu().BackToMenu();
    EXPECT_TRUE(menu().backmenu);
    EXPECT_EQ(audio.take(), std::vector<std::string>(4, "Click"));
    EXPECT_EQ(banner, std::vector<std::string>{"hide"});
    frame();
    EXPECT_EQ(hits(), std::vector<bool>(kCellCount, false))
        << "the closes' refreshes come before the menu's lock";
    seconds(0.3);
    EXPECT_FLOAT_EQ(worldX("BgMenu"), 0.f);
    EXPECT_FLOAT_EQ(localX("BgGame"), 1300.f);
    EXPECT_FLOAT_EQ(worldX("HushumMenu"), -1300.f);
    EXPECT_FLOAT_EQ(worldX("AvelacnelAlmazner"), 1300.f);
    EXPECT_FLOAT_EQ(worldX("AdsNotLoaded"), 1300.f);
    EXPECT_FLOAT_EQ(worldX("BackgraundDark"), -1300.f);
    EXPECT_FLOAT_EQ(worldX("NoInternet"), 0.f) << "the notice is not one of the three closes";
}

// Matches the backmenu flag, which BackToMenu sets and Play clears: once the menu is back, further
// presses do nothing until Play.
TEST_F(Menu, TheBackKeyHeldRunsBackToMenuOnceUntilPlay) {
    startGame();
    // On the menu at start, the first back press still runs it once.
    engine->input().backHeld = true;
    // The key is down for five frames, yet one run's four clicks are expected, not twenty. No
    // panel was opened here, so the count does not depend on open panels.
    frames(5);
    EXPECT_EQ(audio.take(), std::vector<std::string>(4, "Click"));
    engine->input().backHeld = false;
    // A frame with the key up makes the next press a new one and not a longer hold.
    frame();
    engine->input().backHeld = true;
    frames(3);
    engine->input().backHeld = false;
    EXPECT_TRUE(audio.take().empty()) << "the menu ignores the key until Play";

    click("Play");
    seconds(0.3);
    audio.take();
    engine->input().backHeld = true;
    frames(10);
    engine->input().backHeld = false;
    EXPECT_EQ(audio.take(), std::vector<std::string>(4, "Click"));
    EXPECT_EQ(hits(), std::vector<bool>(kCellCount, false));
    seconds(0.3);
    EXPECT_FLOAT_EQ(worldX("BgMenu"), 0.f);
    EXPECT_FLOAT_EQ(localX("BgGame"), 1300.f);
}

TEST_F(Menu, TheGameScreensButtonsGoBackToTheMenu) {
    startGame();
    click("Play");
    seconds(0.3);
    click("BackToMenu");
    EXPECT_TRUE(menu().backmenu);
    seconds(0.3);
    EXPECT_FLOAT_EQ(worldX("BgMenu"), 0.f);
    // The victory screen's button, with the victory screen in front.
    find("Victory").setWorldPosition({0.f, 0.f});
    menu().Play();
    seconds(0.3);
    // Drops the click of Play, so the four that follow belong to the victory screen's button
    // alone.
    audio.take();
    tap("VictoryMenuButton");
    EXPECT_EQ(audio.take(), std::vector<std::string>(4, "Click"));
}

TEST_F(Menu, RateOtherAppsAndExit) {
    startGame();
    const std::string rate = std::string("market://details?id=") + settings::kStoreId;
    const std::string others = std::string("https://") + settings::kStoreHost +
                               "/store/apps/developer?id=" + settings::kDeveloperId;

    click("Rating");
    EXPECT_EQ(prefs.getInt(keys::Rating), 1);
    EXPECT_EQ(device.takeLinks(), std::vector<std::string>{rate});
    EXPECT_EQ(audio.take(), std::vector<std::string>{"Click"});

    click("OtherGames");
    EXPECT_EQ(device.takeLinks(), std::vector<std::string>{others});
    EXPECT_EQ(audio.take(), std::vector<std::string>{"Click"});

    // Without this the key would still be 1 from the first button, and the check below would pass
    // even if the panel's button stored nothing.
    prefs.remove(keys::Rating);
    aao().ReytingPlease();
    frame();
    click("RatingPlease");
    EXPECT_EQ(prefs.getInt(keys::Rating), 1);
    EXPECT_EQ(device.takeLinks(), std::vector<std::string>{rate});
    // Nothing was taken since the other games' button, so the list covers opening the panel as
    // well as pressing its button.
    EXPECT_EQ(audio.take(), (std::vector<std::string>{"Click", "Click"}));
    seconds(0.3);
    EXPECT_FLOAT_EQ(find("ReytingPlease").worldPosition().x, 1300.f);

    EXPECT_FALSE(device.quitRequested());
    click("ExitButton");
    EXPECT_TRUE(device.quitRequested());
    EXPECT_EQ(audio.take(), std::vector<std::string>{"Click"});
}

TEST(Links, QueryValuesAreEncoded) {
    struct Case {
        std::string in;
        std::string out;
    };
    // A space becomes a plus and a plus stays, so both spellings of the developer's name give the
    // same link. Signs with a meaning in a link turn into their byte in hex, as & into %26, and
    // the Georgian letter into its three UTF-8 bytes.
    for (const Case& c :
         {Case{"org.surati.game", "org.surati.game"},
          Case{"Surati+Developers", "Surati+Developers"},
          Case{"Surati Developers", "Surati+Developers"}, Case{"a&b=c#d", "a%26b%3Dc%23d"},
          Case{"a/b?c", "a%2Fb%3Fc"}, Case{"100%", "100%25"}, Case{"ქ", "%E1%83%A5"}}) {
        EXPECT_EQ(queryValue(c.in), c.out) << c.in;
    }
    // rfind with position 0 can match only at the start, so a result of 0 means the link begins
    // with this text.
    EXPECT_EQ(rateLink().rfind("market://details?id=", 0), 0u);
    EXPECT_EQ(otherAppsLink().rfind("https://", 0), 0u);
}

TEST_F(Menu, SoundToggleIsSilentOffAndClicksOnAndSurvivesARestart) {
    startGame();
    EXPECT_EQ(prefs.getString(keys::Music), "Yes");
    EXPECT_TRUE(gc().SoundOn.shown());
    EXPECT_FALSE(gc().SoundOff.shown());

    click("Mute");
    EXPECT_EQ(prefs.getString(keys::Music), "No");
    EXPECT_FALSE(gc().SoundOn.shown());
    EXPECT_TRUE(gc().SoundOff.shown());
    // Switching off is silent and switching on clicks, so the new setting decides whether the
    // switch itself is heard.
    EXPECT_TRUE(audio.take().empty());
    click("Play");
    seconds(0.3);
    tap("Kletka0");
    // Proves that the tap did open the cell; otherwise the silence checked next would mean
    // nothing.
    EXPECT_TRUE(prefs.has(keys::kletka(0)));
    EXPECT_TRUE(audio.take().empty()) << "no sound while the setting is off";

    // A second start over the same stored settings, so the icons must follow what was saved and
    // not their first state.
    startGame();
    EXPECT_EQ(prefs.getString(keys::Music), "No");
    EXPECT_FALSE(gc().SoundOn.shown());
    EXPECT_TRUE(gc().SoundOff.shown());
    click("Mute");
    EXPECT_EQ(prefs.getString(keys::Music), "Yes");
    EXPECT_TRUE(gc().SoundOn.shown());
    EXPECT_EQ(audio.take(), std::vector<std::string>{"Click"});
}

}  // namespace
}  // namespace surati::testing
