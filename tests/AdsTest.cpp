/*
 * Checks the simulated advert network twice: by itself on a bare engine, then under the whole
 * game. In both halves a test asks for an advert, steps frames until it has loaded, shows it, ends
 * it with finish, close or fail, and steps one more frame for the result to arrive. The network
 * serves two services, the first with a rewarded video, interstitials and a banner, the second
 * with a video per placement. It is handed to the engine as pointers, so it has to be built before
 * the engine and outlive it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <thread>

#include "BuildSettings.h"
#include "GameFixture.h"
#include "app/Banner.h"
#include "app/front/AdOverlay.h"
#include "platform/SimulatedAds.h"

namespace surati::testing {
namespace {

using platform::AdShowing;
using platform::ShowResult;

constexpr float kFrame = 1.f / 60.f;

// ---- The simulated network against a bare frame loop --------------------------------------------

class AdNetwork : public ::testing::Test {
  protected:
    // Builds a new network and engine, with their clock and counts at zero. The device and
    // preferences are kept, so a test may set the network state before calling this.
    void make(platform::SimulatedAdSettings settings) {
        // The old engine goes first, since it holds pointers into the network replaced on the next
        // line.
        engine.reset();
        net = std::make_unique<platform::SimulatedAdNetwork>(settings);
        engine = std::make_unique<platform::Engine>(
            platform::Services{prefs, audio, device, pictures, &net->first(), &net->second()});
        net->attach(*engine);
    }
    void frame() { engine->frame(kFrame); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // The engine goes while the network and the other services it was given are still there.
    void TearDown() override { engine.reset(); }

    platform::MemoryPrefs prefs;
    platform::RecordingAudio audio;
    platform::HeadlessDevice device;
    platform::Pictures pictures;
    std::unique_ptr<platform::SimulatedAdNetwork> net;
    std::unique_ptr<platform::Engine> engine;
};

TEST_F(AdNetwork, ALoadArrivesOnTheFirstFrameThatStartsAtOrAfterItsDueTime) {
    for (double latency : {0.0, 0.25, 1.0}) {
        SCOPED_TRACE(latency);
        make({latency, true, true});
        // Moves the clock off zero, so that a due time counted from the start of the run and not
        // from the request would be noticed.
        frames(5);
        platform::RewardedVideo& video = net->first().rewardedVideo();
        const double asked = engine->time();
        video.load({}, "unit");
        EXPECT_FALSE(video.isLoaded()) << "a load never completes inside the call";

        // With a latency of 0.25 s the request is made at about 0.083 s and falls due at about
        // 0.333 s, some 15 frames on. With a latency of 0 the first frame delivers it and the list
        // has one entry.
        std::vector<double> starts;  // game time at the start of each frame
        // The longest latency, 1 s, takes about 60 frames; the limit ends the loop if the load
        // does not come.
        while (!video.isLoaded() && starts.size() < 200) {
            starts.push_back(engine->time());
            frame();
        }
        ASSERT_TRUE(video.isLoaded());
        // The two bounds together pin the frame: the one that delivered began at or after the due
        // time, and the one before it began too early.
        EXPECT_GE(starts.back(), asked + latency);
        if (starts.size() > 1) {
            EXPECT_LT(starts[starts.size() - 2], asked + latency);
        }
        // The second service began loading by itself on the first frame, at time 0.
        EXPECT_EQ(net->stats().secondReady, engine->time() - kFrame >= latency);
    }
}

TEST_F(AdNetwork, FillAndTheDeviceNetworkDecideWhatLoads) {
    struct Case {
        bool first, second, online;
    } cases[] = {{true, true, true},
                 {true, false, true},
                 {false, true, true},
                 {false, false, true},
                 {true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << c.second << c.online);
        // Set before the engine is made, because the second service starts its fetch on the first
        // frame without being asked.
        device.setNetwork(c.online);
        make({0.25, c.first, c.second});
        net->first().rewardedVideo().load({}, "unit");
        auto interstitial = net->first().createInterstitial("unit");
        interstitial->load({});
        auto banner = net->first().createBanner("unit", platform::BannerPosition::Bottom);
        banner->load({});
        // Asked to show before its load has arrived: the banner becomes visible by itself once it
        // is there, and stays hidden if the load fails.
        banner->show();
        // Half a second, twice the latency, so what is still missing afterwards was refused and
        // not merely late.
        frames(30);
        const bool has = c.first && c.online;
        EXPECT_EQ(net->first().rewardedVideo().isLoaded(), has);
        EXPECT_EQ(interstitial->isLoaded(), has);
        EXPECT_EQ(engine->scene().find("AdBanner").visible(), has);
        EXPECT_EQ(net->second().isReady(settings::kPlacement), c.second && c.online);
        // Readiness belongs to the configured placement; another name is not ready even when a
        // video is there.
        EXPECT_FALSE(net->second().isReady("another placement"));
    }
}

TEST_F(AdNetwork, FillChangesApplyToLaterRequests) {
    make({0.0, false, false});
    // The network was made with no fill, so the interstitial can load only if the new setting is
    // read for requests made after the change.
    net->setFill(platform::AdService::First, true);
    auto interstitial = net->first().createInterstitial("unit");
    interstitial->load({});
    frames(2);
    EXPECT_TRUE(interstitial->isLoaded());
    EXPECT_FALSE(net->second().isReady(settings::kPlacement));
    // The second service fetches a video again as soon as it has one to give,
    // even with a fetch under way, and when asked while it has none.
    net->setFill(platform::AdService::Second, true);
    EXPECT_FALSE(net->second().isReady(settings::kPlacement));
    frame();
    EXPECT_TRUE(net->second().isReady(settings::kPlacement));
    net->second().show(settings::kPlacement, [](ShowResult) {});
    // The end is accepted here but handled on the next frame. The device goes offline in between,
    // so the fetch that follows the show has no network.
    ASSERT_TRUE(net->finish());
    device.setNetwork(false);
    frames(2);  // its next fetch fails offline
    EXPECT_FALSE(net->second().isReady(settings::kPlacement));
    device.setNetwork(true);
    frames(2);
    // stats() looks without asking, whereas isReady() starts a fetch when there is no video. The
    // statistics therefore come first; the isReady() after them still answers false but sets off
    // the load that the next frame delivers.
    EXPECT_FALSE(net->stats().secondReady) << "it waits to be asked";
    EXPECT_FALSE(net->second().isReady(settings::kPlacement));
    frame();
    EXPECT_TRUE(net->second().isReady(settings::kPlacement));
}

// Each way an advert can end, on each service: the engine is paused while it
// shows, and the result reaches the game on the next frame, on this thread.
TEST_F(AdNetwork, AnAdvertPausesTheGameAndItsResultArrivesOnTheNextFrame) {
    enum class End { Finish, Close, Fail };
    // The same end is reported differently: the second service names a result for all three, while
    // the first just gives a reward or none.
    struct Case {
        End end;
        ShowResult second;
        int rewards;
    } cases[] = {{End::Finish, ShowResult::Finished, 1},
                 {End::Close, ShowResult::Skipped, 0},
                 {End::Fail, ShowResult::Failed, 0}};
    // Passes on the network's answer: true when the end was accepted, false when there was no
    // advert left to end.
    auto endIt = [&](End e) {
        return e == End::Finish ? net->finish() : e == End::Close ? net->close() : net->fail();
    };
    const std::thread::id frameThread = std::this_thread::get_id();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.end));
        make({0.0, true, true});
        platform::RewardedVideo& video = net->first().rewardedVideo();
        video.load({}, "unit");
        frames(2);

        // The first service's video.
        int rewards = 0;
        long rewardFrame = 0;
        video.setRewardHandler([&](const platform::Reward&) {
            ++rewards;
            rewardFrame = engine->frameCount();
            EXPECT_EQ(std::this_thread::get_id(), frameThread);
        });
        video.show();
        EXPECT_EQ(net->showing(), AdShowing::First);
        EXPECT_TRUE(engine->paused());
        const double shownAt = engine->time();
        // Frames go on being run while the advert is up, but the game's clock must stand still.
        frames(30);
        EXPECT_EQ(engine->time(), shownAt);
        EXPECT_TRUE(endIt(c.end));
        EXPECT_FALSE(net->finish()) << "its end is already on its way";
        EXPECT_EQ(rewards, 0) << "nothing arrives inside the call";
        frame();
        EXPECT_FALSE(engine->paused());
        EXPECT_EQ(net->showing(), AdShowing::None);
        EXPECT_EQ(rewards, c.rewards);
        if (c.rewards) {
            // The handler noted the frame it ran in, which must be the one just stepped.
            EXPECT_EQ(rewardFrame, engine->frameCount());
        }
        // A video plays once.
        EXPECT_FALSE(video.isLoaded());
        // A show with nothing loaded does nothing: no advert, no pause, and no count, as
        // firstShows below is still 1.
        video.show();
        EXPECT_EQ(net->showing(), AdShowing::None);

        // The second service's video.
        std::optional<ShowResult> result;
        // No load was asked for here: the second service fetched its video during the frames
        // above.
        ASSERT_TRUE(net->second().isReady(settings::kPlacement));
        net->second().show(settings::kPlacement, [&](ShowResult r) {
            EXPECT_FALSE(result.has_value()) << "the callback runs once";
            result = r;
            EXPECT_EQ(std::this_thread::get_id(), frameThread);
        });
        EXPECT_EQ(net->showing(), AdShowing::Second);
        EXPECT_TRUE(engine->paused());
        EXPECT_FALSE(net->second().isReady(settings::kPlacement));
        EXPECT_TRUE(endIt(c.end));
        EXPECT_FALSE(result.has_value());
        frame();
        EXPECT_EQ(result, c.second);
        EXPECT_FALSE(engine->paused());
        // It fetches its next video by itself.
        frame();
        EXPECT_TRUE(net->second().isReady(settings::kPlacement));

        // The interstitial.
        auto interstitial = net->first().createInterstitial("unit");
        interstitial->load({});
        frames(2);
        // An interstitial has no result to hand over, so the test looks at the pause, and at the
        // advert being used up, whichever way it ended.
        interstitial->show();
        EXPECT_EQ(net->showing(), AdShowing::Interstitial);
        EXPECT_TRUE(engine->paused());
        EXPECT_TRUE(endIt(c.end));
        frame();
        EXPECT_FALSE(engine->paused());
        EXPECT_FALSE(interstitial->isLoaded());

        EXPECT_FALSE(net->finish()) << "no advert is on screen";
        EXPECT_FALSE(net->close());
        EXPECT_FALSE(net->fail());
        // make() gave this case a new network, so the counts cover one pass of the loop.
        const platform::AdStats s = net->stats();
        EXPECT_EQ(s.firstLoads, 1);
        EXPECT_EQ(s.firstShows, 1);
        EXPECT_EQ(s.secondShows, 1);
        EXPECT_EQ(s.interstitialShows, 1);
    }
}

TEST_F(AdNetwork, ShowingTheSecondWithoutAVideoFailsOnTheNextFrame) {
    make({0.0, true, false});
    // Lets the service's own first fetch come back empty before the show is tried.
    frames(2);
    std::optional<ShowResult> result;
    net->second().show(settings::kPlacement, [&](ShowResult r) { result = r; });
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(net->showing(), AdShowing::None);
    // With no advert to put up, the game is not paused; the failure still waits for a frame, like
    // the other results.
    EXPECT_FALSE(engine->paused());
    frame();
    EXPECT_EQ(result, ShowResult::Failed);
}

TEST_F(AdNetwork, AdvertsStaySilentWhileTheSoundSettingIsOff) {
    make({});
    frame();
    EXPECT_TRUE(net->soundAllowed());
    prefs.setString("Music", "No");
    // No frame passes between the change and this check: the setting is read from the preferences
    // at the time of asking.
    EXPECT_FALSE(net->soundAllowed());
}

// ---- The game's side, on the whole scene --------------------------------------------------------

class Adverts : public GameFixture {
  protected:
    // Starts the game on a new network with no latency. The service pointers, the hook that
    // attaches the network to the engine and the device's network state are set before startGame,
    // so they hold from the first frame, when the start-up's loads are made.
    void start(bool firstFill, bool secondFill, bool online = true) {
        net = std::make_unique<platform::SimulatedAdNetwork>(platform::SimulatedAdSettings{
            0.0, firstFill, secondFill, settings::kPlacement, surati::dressBanner});
        firstAds = &net->first();
        secondAds = &net->second();
        onEngine = [this](platform::Engine& e) { net->attach(e); };
        device.setNetwork(online);
        startGame();
        frames(2);  // the start-up's loads arrive
        // Drops the sounds of the start-up, so that a test's own take() holds just what the test
        // caused.
        audio.take();
    }
    int almaz() { return prefs.getInt(keys::Almaz); }
    // Ends the advert on screen the way the runner does: its result arrives on the next frame.
    void finish() {
        // A failed assertion in a helper leaves the helper and not the test, so the frame is
        // skipped but the test runs on.
        ASSERT_TRUE(net->finish());
        frame();
    }
    // Loads the first service's video again, as the service would allow.
    void reloadFirstVideo() {
        // The game does not load this video a second time by itself, so a test that needs another
        // one asks the service directly.
        gc().rewardBasedVideo->load({}, GameController::rewardedUnit);
        frames(2);
        ASSERT_TRUE(gc().rewardBasedVideo->isLoaded());
    }
    // Open means at rest at exactly 0; a panel still sliding in or out does not count.
    bool panelOpen(const std::string& name) { return find(name).localPosition().x == 0.f; }
    bool anyCellTappable() {
        for (const Node& cell : gc().Vandak2)
            if (cell.hitEnabled()) return true;
        return false;
    }

    // The fixture's tear-down comes first, because the engine holds pointers to the services
    // inside the network.
    void TearDown() override {
        GameFixture::TearDown();
        net.reset();
    }

    std::unique_ptr<platform::SimulatedAdNetwork> net;
};

TEST_F(Adverts, StartUpAsksForEachAdvertOnceAndKeepsTheBannerHidden) {
    for (bool fill : {true, false}) {
        SCOPED_TRACE(fill);
        start(fill, false);
        platform::AdStats s = net->stats();
        EXPECT_EQ(s.firstLoads, 1);
        EXPECT_EQ(s.interstitialRequests, 1);
        EXPECT_TRUE(s.bannerCreated);
        EXPECT_EQ(s.bannerLoaded, fill);
        EXPECT_FALSE(s.bannerShown);
        EXPECT_EQ(gc().rewardBasedVideo, &net->first().rewardedVideo());
        EXPECT_EQ(gc().contin->isLoaded(), fill);
        Node banner = find("AdBanner");
        ASSERT_TRUE(banner);
        EXPECT_FALSE(banner.visible());

        // Shown, a loaded banner rises into place over everything at the
        // bottom, and once there takes the touches there.
        gc().bannerV->show();
        // Showing a banner that did not load leaves it hidden, without an error.
        EXPECT_EQ(banner.visible(), fill);
        if (fill) {
            EXPECT_NE(engine->scene().hitTest({0.f, -900.f}), banner) << "taken while it rises";
            // The bottom edge comes to rest at -960, as checked below; a centre still under -885
            // means that the rise has hardly begun.
            EXPECT_LT(banner.worldRect().center().y, -960.f + 75.f);
            EXPECT_TRUE(engine->moving());
            frames(15);
            // The last node in the draw order is on top. That is the banner's own text, so nothing
            // of the game is drawn over it.
            EXPECT_EQ(engine->scene().drawOrder().back(), banner.child("Text"));
            platform::Rect r = banner.worldRect();
            EXPECT_FLOAT_EQ(r.width, 1080.f);
            EXPECT_FLOAT_EQ(r.center().y - r.height / 2, -960.f);
            EXPECT_EQ(engine->scene().hitTest({0.f, -900.f}), banner);
        }
        // Hiding takes effect at once, with no frames for a slide.
        gc().bannerV->hide();
        EXPECT_FALSE(banner.visible());
    }
}

TEST_F(Adverts, TheInterstitialShowsOnlyWhenLoadedAndOnce) {
    for (bool fill : {true, false}) {
        SCOPED_TRACE(fill);
        start(fill, false);
        gc().PakoviVideoReklam();
        EXPECT_EQ(net->showing(), fill ? AdShowing::Interstitial : AdShowing::None);
        EXPECT_EQ(engine->paused(), fill);
        if (fill) {
            ASSERT_TRUE(net->close());
            frame();
            EXPECT_FALSE(engine->paused());
        }
        // Used up, or never there: nothing shows and nothing is asked again.
        gc().PakoviVideoReklam();
        frames(2);
        EXPECT_EQ(net->showing(), AdShowing::None);
        EXPECT_EQ(net->stats().interstitialRequests, 1);

        // A fresh one replaces the old.
        gc().RequestInterstitial();
        // The new interstitial starts unloaded even with no latency, as a load needs a frame to
        // arrive.
        EXPECT_FALSE(gc().contin->isLoaded());
        frames(2);
        EXPECT_EQ(gc().contin->isLoaded(), fill);
        EXPECT_EQ(net->stats().interstitialRequests, 2);
        EXPECT_EQ(net->stats().interstitialShows, fill ? 1 : 0);
    }
}

TEST_F(Adverts, TheSecondServiceIsAskedFirstAndTheDoublePrizeClicksOnce) {
    start(true, true);
    const int before = almaz();
    Node prize = find("Prize");
    // Makes sure that the prize is not yet where the reward will move it; otherwise the position
    // checks at the end would prove nothing.
    ASSERT_NE(prize.localPosition().x, find("Double10").localPosition().x);
    // Puts the animator and the offer on by hand, as no level is solved here, so that the reward
    // has something to switch off.
    gc().PrizeN.setAnimatorEnabled(true);
    gc().DublTen.show();

    gc().DubleTenAds();
    EXPECT_EQ(audio.take(), std::vector<std::string>{"Click"});
    EXPECT_EQ(net->showing(), AdShowing::Second);
    EXPECT_TRUE(engine->paused());
    EXPECT_TRUE(gc().rewardBasedVideo->isLoaded()) << "the first service's video is kept";
    EXPECT_FALSE(gc().prizeBool);

    finish();
    EXPECT_TRUE(gc().prizeBool);
    EXPECT_EQ(GameController::prize, 20);
    EXPECT_EQ(gc().PrizeText.getText(), "+20");
    EXPECT_FALSE(gc().DublTen.shown());
    EXPECT_FALSE(gc().PrizeN.animator()->enabled);
    EXPECT_EQ(prize.localPosition().x, find("Double10").localPosition().x);
    EXPECT_EQ(prize.localPosition().y, find("Double10").localPosition().y);
    // Leaves time for a delayed payment to show up, since the reward's effects need not all fall
    // in its first frame.
    frames(120);
    EXPECT_EQ(almaz(), before) << "the double prize pays nothing itself";
    // The click was taken out when the button was pressed, so neither the video nor its reward may
    // add a sound.
    EXPECT_TRUE(audio.take().empty());
}

TEST_F(Adverts, TheDiamondsVideoOfTheSecondServicePlaysOnlyThePanelsClick) {
    start(true, true);
    aao().ExitAddAlmaz();
    // Records the sounds of closing the panel and expects the same list from AlmazMenuAds, so a
    // further click for the advert itself would be caught.
    const std::vector<std::string> closing = audio.take();
    frames(30);

    gc().AlmazMenuAds();
    EXPECT_EQ(audio.take(), closing);
    EXPECT_EQ(net->showing(), AdShowing::Second);
    const int before = almaz();
    finish();
    EXPECT_EQ(almaz(), before + 20);
    EXPECT_EQ(net->stats().firstShows, 0);
}

TEST_F(Adverts, TheDiamondsRewardPaysAtOnceAndShowsTheBalanceAfterTheCoinEffect) {
    start(true, false);
    const int before = almaz();
    // The text is kept as it was before the reward, because the balance is stored first and the
    // text changes later.
    const std::string shown = gc().ScoreText.getText();
    gc().AlmazMenuAds();
    ASSERT_EQ(net->showing(), AdShowing::First);
    audio.take();
    finish();
    EXPECT_EQ(almaz(), before + 20);
    EXPECT_EQ(gc().score, before + 20);
    EXPECT_EQ(GameController::prize, 20);
    EXPECT_EQ(gc().ScoreText.getText(), shown);

    // 0.1 s, then the length of the coin effect's state once it has been triggered.
    const double paidAt = engine->time();
    // Here 0 stands for an effect not yet triggered and -1 for a text not yet changed. The loop
    // gives up after 3 s, and the assertions below then fail.
    float effect = 0.f;
    double changedAt = -1.0;
    while (engine->time() - paidAt < 3.0 && changedAt < 0) {
        frame();
        if (effect == 0.f && gc().InCoinEffect.animator()->enabled)
            effect = gc().InCoinEffect.animatorStateLength();
        if (gc().ScoreText.getText() != shown) changedAt = engine->time();
    }
    ASSERT_GT(effect, 0.f);
    ASSERT_GT(changedAt, 0.0);
    // The change may come one frame early or two late. For an effect of 0.5 s it is due at 0.6 s,
    // and from about 0.583 s to 0.633 s passes.
    EXPECT_GE(changedAt - paidAt, 0.1 + effect - kFrame);
    EXPECT_LE(changedAt - paidAt, 0.1 + effect + 2 * kFrame);
    EXPECT_EQ(gc().ScoreText.getText(), std::to_string(before + 20));
    EXPECT_EQ(audio.take(), std::vector<std::string>{"Coin"});
}

TEST_F(Adverts, TheDiamondsRewardSaturatesAtTheLargestBalance) {
    start(true, false);
    // Both balances would overflow an int with 20 added: the first has room for 5 of the 20, the
    // second for none. Each has to end at INT_MAX, in the store and in the game's score.
    for (int balance : {INT_MAX - 5, INT_MAX}) {
        prefs.setInt(keys::Almaz, balance);
        reloadFirstVideo();
        gc().AlmazMenuAds();
        finish();
        EXPECT_EQ(almaz(), INT_MAX);
        EXPECT_EQ(gc().score, INT_MAX);
    }
}

// A video that did not pay leaves everything as it was, the offer included.
TEST_F(Adverts, AVideoClosedEarlyOrFailedPaysNothing) {
    // The eight rows are the combinations of service, way of ending and offer.
    struct Case {
        bool second;  // which service plays it
        bool close;   // else it fails
        bool doublePrize;
    } cases[] = {{true, true, true},   {true, false, true},  {false, true, true},
                 {false, false, true}, {true, true, false},  {true, false, false},
                 {false, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.second << c.close << c.doublePrize);
        // The first service is filled in all the rows. The second is asked before it, so leaving
        // the second empty is what makes the first one play.
        start(true, c.second);
        gc().DublTen.show();
        const int before = almaz();
        const std::string shown = gc().ScoreText.getText();
        if (c.doublePrize)
            gc().DubleTenAds();
        else
            gc().AlmazMenuAds();
        ASSERT_EQ(net->showing(), c.second ? AdShowing::Second : AdShowing::First);
        ASSERT_TRUE(c.close ? net->close() : net->fail());
        frames(120);
        EXPECT_FALSE(engine->paused());
        EXPECT_EQ(almaz(), before);
        EXPECT_EQ(gc().ScoreText.getText(), shown);
        EXPECT_FALSE(gc().prizeBool);
        // Still the plain prize; a reward for either offer would have made it 20.
        EXPECT_EQ(GameController::prize, 2);
        EXPECT_TRUE(gc().DublTen.shown());
    }
}

TEST_F(Adverts, OneRewardOfTheFirstServicePaysOnceWhateverEarlierShowsAttached) {
    start(true, false);
    gc().DublTen.show();
    const int before = almaz();
    // The double-prize show leaves its handler attached when closed early.
    gc().DubleTenAds();
    ASSERT_EQ(net->showing(), AdShowing::First);
    ASSERT_TRUE(net->close());
    frame();
    // Closing the advert used the video up, so the next show needs a new one.
    reloadFirstVideo();

    gc().AlmazMenuAds();
    ASSERT_EQ(net->showing(), AdShowing::First);
    finish();
    EXPECT_EQ(almaz(), before + 20);
    EXPECT_FALSE(gc().prizeBool) << "the double-prize handler ran for the diamonds show";

    // The handler is gone once it has run: a reward nobody asked for pays nothing.
    reloadFirstVideo();
    // Shown directly, past the game's own methods, so no handler is attached for this reward.
    gc().rewardBasedVideo->show();
    finish();
    EXPECT_EQ(almaz(), before + 20);
    EXPECT_FALSE(gc().prizeBool);
}

TEST_F(Adverts, TheFirstServicesVideoIsLoadedOncePerRun) {
    start(true, false);
    const int before = almaz();
    gc().AlmazMenuAds();
    finish();
    ASSERT_EQ(almaz(), before + 20);
    // Plenty of frames for a reload, had the game asked for one.
    frames(300);
    EXPECT_FALSE(gc().rewardBasedVideo->isLoaded());
    gc().AlmazMenuAds();
    EXPECT_EQ(net->showing(), AdShowing::None);
    EXPECT_EQ(net->stats().firstLoads, 1);

    // From then on a video comes from the second service only.
    net->setFill(platform::AdService::Second, true);
    // This call finds no video ready, but its asking makes the second service fetch one. Two
    // frames later the same call has a video to show.
    gc().AlmazMenuAds();
    frames(2);
    gc().AlmazMenuAds();
    EXPECT_EQ(net->showing(), AdShowing::Second);
    finish();
    // Two rewards of 20, one from each service.
    EXPECT_EQ(almaz(), before + 40);
    EXPECT_EQ(net->stats().firstLoads, 1);
}

TEST_F(Adverts, WithoutAVideoTheNoticeSaysWhy) {
    struct Case {
        bool online;
        const char* notice;
        const char* other;
    } cases[] = {{true, "AdsNotLoaded", "NoInternet"}, {false, "NoInternet", "AdsNotLoaded"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        // The diamonds video: the add-diamonds panel closes and the notice opens in one frame.
        start(false, false, c.online);
        aao().AddAlmaz();
        frames(30);
        ASSERT_TRUE(panelOpen("AvelacnelAlmazner"));
        gc().AlmazMenuAds();
        // One frame is enough for the notice to be fully open, as panelOpen accepts no position on
        // the way.
        frame();
        EXPECT_TRUE(panelOpen(c.notice));
        EXPECT_FALSE(panelOpen(c.other));
        // The dark background must stay although the panel it came with is closing, since the
        // notice now needs it, and the cells of the board beneath must not take taps.
        EXPECT_TRUE(panelOpen("BackgraundDark"));
        EXPECT_FALSE(anyCellTappable());
        frames(30);
        EXPECT_FALSE(panelOpen("AvelacnelAlmazner"));
        EXPECT_EQ(net->showing(), AdShowing::None);

        // The double prize.
        start(false, false, c.online);
        // The double prize has no panel to close, so the notice alone is checked.
        gc().DubleTenAds();
        frame();
        EXPECT_TRUE(panelOpen(c.notice));
        EXPECT_FALSE(panelOpen(c.other));
        EXPECT_EQ(net->showing(), AdShowing::None);
    }
}

TEST_F(Adverts, NothingReachesTheGameWhileAnAdvertCoversIt) {
    start(true, true);
    bool fired = false;
    Node probe = engine->scene().create("Probe");
    // A button of 200 by 200 around the centre with a high order, so that a tap at the origin
    // lands on it and not on the game.
    probe.setSize({200.f, 200.f});
    probe.setOrder(5000);
    probe.addHit({true, 200.f, 200.f});
    probe.addButton("Probe", [&] { fired = true; });

    gc().DubleTenAds();
    ASSERT_TRUE(engine->paused());
    const double shownAt = engine->time();
    tapAt({0.f, 0.f});
    frames(60);
    EXPECT_FALSE(fired);
    EXPECT_EQ(engine->time(), shownAt);
    finish();
    // The same tap now works, which shows that the probe could be hit and that the advert was what
    // stopped the first one.
    tapAt({0.f, 0.f});
    EXPECT_TRUE(fired);
    EXPECT_GT(engine->time(), shownAt);
}

}  // namespace
}  // namespace surati::testing
