/*
 * Plays the step from a solved level to the next one and checks what is stored, shown, heard and
 * asked of the ad service at each moment. A test fills the preferences, starts at a stored level,
 * solves it and presses NextTeam, then steps game time and compares it with the time of the press.
 * Payment and progress are stored in the press itself, the balance text and its sound follow about
 * 0.9 s later, and the next level is set up at 0.95 s, or 1.55 s on some levels. Preferences have
 * to be set before the press, and a recording ad service has to be installed before the game
 * starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "PlayFixture.h"

namespace surati::testing {
namespace {

class Advance : public PlayFixture {
  protected:
    // Solves the level and presses the advance button once the banner is up.
    void solveAndPress() {
        // A failed ASSERT in this helper returns from the helper alone, so the calling test still
        // runs on, with pressedAt left at 0.
        solve();
        ASSERT_TRUE(gc().win);
        seconds(0.5);
        // Drops the sounds made while solving, so the next take() holds what the advance itself
        // played.
        audio.take();
        click("NextTeam");
        pressedAt = engine->time();
    }
    double sincePress() { return engine->time() - pressedAt; }
    // Runs frames until the next level is set up; returns the time since the press.
    double untilSetUp(int number) {
        while (GameController::numberQuestion != number && sincePress() < 5.0) frame();
        // The five-second cap keeps a level that is never set up from hanging the test; the
        // returned time then misses the expected value and the check fails.
        return sincePress();
    }

    double pressedAt = 0.0;
};

TEST_F(Advance, PressPaysSavesAndClearsTheBoardAtOnce) {
    startAt(4);
    prefs.setInt(keys::Almaz, 7);
    // Cells 3 and 35 are stored up front, so the later check over the whole board has something to
    // find if the press leaves them behind.
    prefs.setInt(keys::kletka(3), 0);
    prefs.setInt(keys::kletka(35), 0);
    prefs.setInt(keys::ClickVandak, 2);
    gc().clickVandak = 2;
    const std::string shown = gc().ScoreText.getText();
    solveAndPress();

    for (int i = 0; i < kCellCount; ++i) EXPECT_FALSE(prefs.has(keys::kletka(i))) << i;
    // Stored numbers are one below the shown ones: startAt(4) plays level 5, the press stores 5,
    // and the next level reads "Lv. 6".
    EXPECT_EQ(prefs.getInt(keys::NumberQ), 5);
    EXPECT_EQ(almaz(), 9);
    // The score in memory already includes the prize, 7 + 2 = 9, while the text keeps the old
    // balance until the coin sounds.
    EXPECT_EQ(gc().score, 9);
    EXPECT_EQ(gc().ScoreText.getText(), shown) << "the balance shows only with the coin";
    for (int i = 0; i < kTileCount; ++i) EXPECT_TRUE(onKeyboard(i)) << i;
    EXPECT_TRUE(gc().PrizeN.animator()->enabled);
    EXPECT_TRUE(gc().win);

    frame();  // the slots go at the end of the press's frame
    for (Node& s : gc().CurrSymbols) EXPECT_FALSE(s) << "slots destroyed";

    // The openings come back in the press that closed the cells: a game
    // stopped before the coin must not start the next level with them spent.
    EXPECT_EQ(prefs.getInt(keys::ClickVandak), 5);
    EXPECT_EQ(gc().clickVandak, 5);
    seconds(0.85);
    EXPECT_EQ(gc().ScoreText.getText(), shown);
    // Together the two waits bracket the coin: the text is still old just after 0.85 s and new
    // just after 0.91 s.
    seconds(0.06);
    EXPECT_EQ(prefs.getInt(keys::ClickVandak), 5);
    EXPECT_EQ(gc().ScoreText.getText(), "9");
    EXPECT_EQ(audio.take(), std::vector<std::string>{"Coin"});
    EXPECT_FALSE(aao().RightImage.shown());

    // About 0.91 s have already passed, so this runs just the last few frames, yet the result is
    // measured from the press.
    EXPECT_NEAR(untilSetUp(6), 0.95, 0.02);
    EXPECT_FALSE(gc().win);
    EXPECT_EQ(gc().NumberQ.getText(), "Lv. 6");
    EXPECT_EQ(slots(), static_cast<int>(GameController::tar.size()));
    EXPECT_FLOAT_EQ(find("Right").localPosition().y, -1000.f);
}

TEST_F(Advance, ASecondPressDuringTheAdvanceDoesNothing) {
    startAt(8);
    prefs.setInt(keys::Almaz, 30);
    solveAndPress();
    // Were this press to count as well, the stored level would be 10 and the balance 30 + 2 + 2 =
    // 34 instead of 9 and 32.
    click("NextTeam");  // a double tap: the banner has hardly moved
    seconds(2.0);
    EXPECT_EQ(prefs.getInt(keys::NumberQ), 9);
    EXPECT_EQ(GameController::numberQuestion, 10);
    EXPECT_EQ(almaz(), 32);
    EXPECT_EQ(slots(), static_cast<int>(GameController::tar.size()));
}

TEST_F(Advance, DoubledPrizePaysTwentyAndTheBalanceNeverWraps) {
    struct Case {
        bool doubled;
        int prizeBefore;
        int balance;
        int expected;
    };
    // With the flag set the prize is 20, so 50 becomes 70; without it the prize is 2 whatever
    // prize held before, so 50 becomes 52. INT_MAX - 5 plus 20 would overflow, and the balance
    // stops at INT_MAX.
    const Case cases[] = {
        {true, 20, 50, 70},           {false, 20, 50, 52},  // only the flag decides
        {false, 7, 50, 52},           {true, 20, INT_MAX - 5, INT_MAX},
        {false, 2, INT_MAX, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.balance);
        prefs = {};
        startAt(3);
        prefs.setInt(keys::Almaz, c.balance);
        solve();
        gc().prizeBool = c.doubled;
        GameController::prize = c.prizeBefore;
        // Called directly rather than through the button, so the flag and prize set just above are
        // what the payment sees, with no frames in between.
        gc().NextTeam();
        EXPECT_EQ(almaz(), c.expected);
        seconds(1.0);
        EXPECT_EQ(gc().ScoreText.getText(), std::to_string(c.expected));
        EXPECT_FALSE(gc().prizeBool);
        EXPECT_EQ(GameController::prize, 2);
    }
}

TEST_F(Advance, TimelineByTheNextLevelsNumber) {
    struct Case {
        int next;  // the number the next level shows
        bool music;
        double setUpAfter;
        double rateRequestAt;  // 0: none
        int rating = 0;
        bool network = true;
    };
    // In these rows levels 4 and 52 take 0.6 s longer, with music on or off, and 13, 26 and 52 ask
    // for a rating. Level 52 does both, which moves its request from 0.9 to 1.5 s. A stored rating
    // or a missing network drops the request but leaves the timing alone.
    const Case cases[] = {
        {2, true, 0.95, 0},
        {3, true, 0.95, 0},
        {4, true, 0.95 + 0.6, 0},
        {4, false, 0.95 + 0.6, 0},
        {13, true, 0.95, 0.9},
        {13, true, 0.95, 0, 1},
        {13, true, 0.95, 0, 0, false},
        {26, true, 0.95, 0.9},
        {52, true, 0.95 + 0.6, 1.5},
        {53, true, 0.95, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.next << " music " << c.music << " rating "
                                          << c.rating << " network " << c.network);
        prefs = {};
        if (!c.music) prefs.setString(keys::Music, "No");
        prefs.setInt(keys::Rating, c.rating);
        device.setNetwork(c.network);
        // The level before next is shown as next - 1 and stored as next - 2: for 13, startAt(11)
        // plays level 12.
        startAt(c.next - 2);
        solveAndPress();
        Node rate = find("ReytingPlease");
        const float closedAt = rate.localPosition().x;
        double requested = 0;
        while (GameController::numberQuestion != c.next && sincePress() < 5.0) {
            frame();
            // The rating window counts as open when its x is exactly 0; the first such frame is
            // kept. The request comes 0.05 s before the set-up, so the loop still sees it.
            if (requested == 0 && rate.localPosition().x == 0.f) requested = sincePress();
        }
        EXPECT_NEAR(sincePress(), c.setUpAfter, 0.02);
        EXPECT_FALSE(gc().win);
        EXPECT_EQ(count(audio.take(), "Coin"), c.music ? 1 : 0);
        if (c.rateRequestAt > 0) {
            EXPECT_NEAR(requested, c.rateRequestAt, 0.02);
        } else {
            EXPECT_EQ(rate.localPosition().x, closedAt);
        }
    }
}

TEST_F(Advance, TheLastLevelBringsUpTheVictoryScreen) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "surati-victory-test";
    std::filesystem::create_directories(dir / "Sprites");
    // The test compares picture names alone, so one byte is enough content for each file.
    for (const char* p : {"mainfon", "victory"})
        std::ofstream(dir / "Sprites" / (std::string(p) + ".png")) << "x";
    pictures = platform::Pictures(dir);

    startAt(414);
    prefs.setInt(keys::Almaz, 40);
    solveAndPress();
    EXPECT_EQ(prefs.getInt(keys::NumberQ), 415) << "one past the last word until the victory";
    EXPECT_EQ(almaz(), 42);

    seconds(0.91);
    // The stored number steps back from 415 to 414 at the moment the coin would sound, and
    // "Victory" plays in its place. A later start therefore finds a real level.
    EXPECT_EQ(prefs.getInt(keys::NumberQ), 414);
    EXPECT_EQ(audio.take(), std::vector<std::string>{"Victory"});
    EXPECT_FALSE(gc().PicsGameObj.shown());
    EXPECT_EQ(gc().ScoreText.getText(), "42")
        << "the balance shown is the one stored, for a return to the game screen";
    Node victory = find("Victory");
    EXPECT_EQ(victory.image()->picture, "Sprites/mainfon");
    EXPECT_EQ(victory.child("ChempionImage").image()->picture, "Sprites/victory");

    seconds(0.6);
    EXPECT_FLOAT_EQ(victory.worldPosition().x, 0.f);
    EXPECT_FLOAT_EQ(find("BgGame").localPosition().x, 1300.f);
    EXPECT_FALSE(gc().win);
    EXPECT_EQ(GameController::numberQuestion, 415) << "level 415 is set up again behind it";

    // The victory screen leads back to the menu.
    Node toMenu;
    // The button is found by its operation and its parent, which ties the match to the one on the
    // victory screen.
    for (Node& n : engine->scene().drawOrder())
        if (n.button() && n.button()->operation == "BackToMenu" && n.parent() == victory)
            toMenu = n;
    EXPECT_TRUE(toMenu.visible());

    startGame();
    EXPECT_EQ(gc().NumberQ.getText(), "Lv. 415");
    EXPECT_EQ(spelledByTar(), "სელაპი");
    EXPECT_EQ(almaz(), 42);
    std::filesystem::remove_all(dir);
}

TEST_F(Advance, AReportedWrongAnswerDoesNotSilenceTheNextLevel) {
    startAt(2);
    prefs.setInt(keys::Almaz, 100);
    spellBackwards();
    ASSERT_TRUE(letters().lose);
    letters().HelpSolveWord();  // wins with the wrong answer still reported
    ASSERT_TRUE(gc().win);
    seconds(0.5);
    click("NextTeam");
    // Level 4 is one of the slower ones, set up at 1.55 s, so 1.7 s is just past it.
    seconds(1.7);
    ASSERT_EQ(GameController::numberQuestion, 4);
    ASSERT_FALSE(letters().lose);

    // Clears the earlier sounds, including the first wrong answer, so the count below covers the
    // second one alone.
    audio.take();
    spellBackwards();
    EXPECT_EQ(count(audio.take(), "Wrong"), 1);
}

TEST_F(Advance, RestartMidAdvanceResumesTheNextLevel) {
    startAt(6);
    prefs.setInt(keys::Almaz, 10);
    prefs.setInt(keys::ClickVandak, 1);
    gc().clickVandak = 1;
    prefs.setInt(keys::kletka(4), 0);
    solveAndPress();
    // Well before the coin at about 0.9 s, so the restarted game has to get the level and the
    // balance, 10 + 2 = 12, from what the press stored.
    seconds(0.3);
    startGame();  // the app stopped between the press and the next level
    EXPECT_EQ(gc().NumberQ.getText(), "Lv. 8");
    EXPECT_EQ(almaz(), 12);
    EXPECT_EQ(gc().ScoreText.getText(), "12");
    EXPECT_FALSE(prefs.has(keys::kletka(4)));
    EXPECT_FALSE(gc().win);
}

// The first ad service as the advance sees it: every interstitial loads, and
// each call is noted with the game time it came at.
class NotedAds : public platform::FirstAdService {
  public:
    // Holds a reference to the fixture's pointer, not to the engine, because the service is built
    // before startAt; notes then take their time from whichever engine is current, or 0 when there
    // is none.
    explicit NotedAds(std::unique_ptr<platform::Engine>& engine) : engine_(engine) {}

    struct Note {
        std::string what;
        double at;
    };
    std::vector<Note> notes;
    std::function<void()> onShow;  // runs when an interstitial shows

    platform::RewardedVideo& rewardedVideo() override { return video_; }
    std::unique_ptr<platform::Interstitial> createInterstitial(const std::string&) override {
        note("interstitial");
        return std::make_unique<Interstitial>(*this);
    }
    std::unique_ptr<platform::Banner> createBanner(const std::string&,
                                                   platform::BannerPosition) override {
        return std::make_unique<Banner>(*this);
    }
    void note(const std::string& what) { notes.push_back({what, engine_ ? engine_->time() : 0.0}); }
    // The bound is inclusive, so calls made at the very time of the press are counted.
    std::vector<Note> since(double t) const {
        std::vector<Note> out;
        for (const Note& n : notes)
            if (n.at >= t) out.push_back(n);
        return out;
    }

  private:
    struct Interstitial : platform::Interstitial {
        explicit Interstitial(NotedAds& a) : ads(a) {}
        void load(const platform::AdRequest&) override {}
        // Reports loaded at once, so whether an interstitial shows depends on the game's own
        // schedule.
        bool isLoaded() const override { return true; }
        void show() override {
            ads.note("shown");
            if (ads.onShow) ads.onShow();
        }
        NotedAds& ads;
    };
    struct Banner : platform::Banner {
        explicit Banner(NotedAds& a) : ads(a) {}
        void load(const platform::AdRequest&) override {}
        void show() override { ads.note("banner shown"); }
        void hide() override { ads.note("banner hidden"); }
        NotedAds& ads;
    };
    struct Video : platform::RewardedVideo {
        void load(const platform::AdRequest&, const std::string&) override {}
        // No rewarded video is ever ready, which keeps it out of the notes.
        bool isLoaded() const override { return false; }
        void setRewardHandler(RewardHandler) override {}
        void clearRewardHandler() override {}
        void show() override {}
    };
    Video video_;
    std::unique_ptr<platform::Engine>& engine_;
};

TEST_F(Advance, AdvertsAndTheBannerFitIntoTheAdvance) {
    struct Case {
        int next;
        std::vector<std::string> during;  // what the advance asks of the ad service, in order
        double lastAt;                    // since the press, of the last of them
    };
    // An interstitial is requested on the way to level 3 and shown on the way to level 4, where
    // the banner waits until 1.55 s. Starting at 414 leads through the victory screen, which hides
    // the banner first.
    const Case cases[] = {
        {2, {}, 0},
        {3, {"interstitial", "banner shown"}, 0.95},
        {4, {"shown", "banner shown"}, 1.55},
        {5, {"banner shown"}, 0.95},
        {415 + 1, {"banner hidden", "interstitial", "banner shown"}, 0.95},  // the victory path
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next);
        prefs = {};
        NotedAds ads(engine);
        firstAds = &ads;
        startAt(std::min(c.next - 2, 414));
        // The steps of solveAndPress are written out here because the notes are checked between
        // solving and pressing.
        solve();
        EXPECT_EQ(ads.notes.back().what, "banner hidden") << "the right answer hides the banner";
        seconds(0.5);
        click("NextTeam");
        const double pressed = engine->time();
        seconds(2.0);
        std::vector<std::string> during;
        double last = 0;
        for (const NotedAds::Note& n : ads.since(pressed)) {
            during.push_back(n.what);
            last = n.at - pressed;
        }
        EXPECT_EQ(during, c.during);
        if (!c.during.empty()) {
            EXPECT_NEAR(last, c.lastAt, 0.02);
        }
        // The ad service lives for one pass of the loop, so the engine is torn down and the
        // pointer cleared while it still exists.
        engine.reset();
        firstAds = nullptr;
    }
}

TEST_F(Advance, TheRateRequestComesAfterTheInterstitial) {
    NotedAds ads(engine);
    firstAds = &ads;
    // Starts as true so that the test fails if no interstitial ever shows and the callback never
    // runs.
    bool rateOpenAtShow = true;
    ads.onShow = [&] { rateOpenAtShow = find("ReytingPlease").localPosition().x == 0.f; };
    // Leads to level 52, where an interstitial and a rating request fall in the same advance.
    startAt(50);
    solveAndPress();
    seconds(2.0);
    ASSERT_EQ(ads.since(pressedAt).front().what, "shown");
    EXPECT_FALSE(rateOpenAtShow);
    EXPECT_EQ(find("ReytingPlease").localPosition().x, 0.f);
    engine.reset();
    firstAds = nullptr;
}

}  // namespace
}  // namespace surati::testing
