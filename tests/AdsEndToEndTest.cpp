/*
 * Plays the game from outside: a text script of clicks, waits and advert commands goes through
 * runScript, and the JSON snapshots that come back are checked. The snapshots arrive in the order
 * of the script's `dump -` lines, so the tests pick them by index, after asserting the exit status
 * and the snapshot count. Scripts that have to solve a level first learn the answer from a run of
 * their own, which fits because the seed is the same.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "RunScript.h"

namespace surati::testing {
namespace {

using nlohmann::json;

class AdsEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override { dir = makeTempDir(); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Clearing the data folder first gives a run a fresh store, so two runs in one test do not
    // share progress. Arguments given here replace the default whole, seed included.
    ScriptRun run(const std::string& script, const std::string& args = "--seed 4") {
        std::filesystem::remove_all(dir / "data");
        return runScript(script, dir / "data", args);
    }
    // The taps that spell level 1's answer, as this seed deals it.
    std::string spellTheAnswer() {
        // A separate run on the default seed, just to read the deal: an entry 7 in "tar" becomes
        // the line "tap SymbolObj7". The taps fit a later run only if that run also has `--seed
        // 4`. On a wrong snapshot count the result is empty, which the callers assert against.
        ScriptRun deal = run("frames 1\ndump -\n");
        std::string spell;
        if (deal.snapshots.size() != 1u) return spell;
        for (int t : deal.snapshots[0]["game"]["tar"])
            spell += "tap SymbolObj" + std::to_string(t) + "\n";
        return spell;
    }
    std::filesystem::path dir;
};

// For an object the snapshot lacks, the far-off value makes a comparison with 0, the place of an
// open panel, fail without touching a null pointer.
double localX(const json& snap, const std::string& name) {
    const json* o = object(snap, name);
    return o ? (*o)["localX"].get<double>() : -99999.0;
}

// An object that is missing or carries no text gives an empty string.
std::string text(const json& snap, const std::string& name) {
    const json* o = object(snap, name);
    return o && o->contains("text") ? (*o)["text"]["text"].get<std::string>() : "";
}

// The network line has to stay first, since the test of the notices cuts it off by its length. The
// closing dump makes the open panel snapshot 0 of the scripts built on this.
const char* kOnTheAddDiamondsPanel =
    "network on\n"
    "frames 1\n"
    "click Play\n"
    "wait 1.5\n"
    "click AddAlmaz\n"
    "wait 0.5\n"
    "dump -\n";

TEST_F(AdsEndToEnd, TheAddDiamondsVideoPaysTwentyOnceWatched) {
    const std::string script = std::string("ads first fill\nads second nofill\n") +
                               kOnTheAddDiamondsPanel +
                               "click AlmazMenuAds\n"
                               "dump -\n"
                               "wait 1\n"
                               "dump -\n"
                               "advert finish\n"
                               "dump -\n"
                               "wait 2\n"
                               "dump -\n";
    // Five dumps: the open panel, the advert just shown, the advert a second later, the moment it
    // ended, and two seconds after that.
    ScriptRun r = run(script);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.snapshots.size(), 5u);
    const json& before = r.snapshots[0];
    const json& showing = r.snapshots[1];
    const json& waited = r.snapshots[2];
    const json& ended = r.snapshots[3];
    const json& later = r.snapshots[4];
    const int almaz = before["prefs"]["Almaz"];
    EXPECT_TRUE(before["ads"]["first"]["loaded"]);
    EXPECT_EQ(localX(before, "AvelacnelAlmazner"), 0.0);

    EXPECT_EQ(showing["ads"]["showing"], "first");
    EXPECT_EQ(waited["ads"]["showing"], "first");
    EXPECT_EQ(waited["time"], showing["time"]) << "no game time passes under an advert";
    EXPECT_EQ(waited["prefs"]["Almaz"], almaz);

    EXPECT_TRUE(ended["ads"]["showing"].is_null());
    EXPECT_EQ(ended["prefs"]["Almaz"], almaz + 20);
    // The stored balance rises at once, while the text on screen still holds the old amount. It
    // catches up within the two seconds before the last dump.
    EXPECT_EQ(text(ended, "ScoreText"), std::to_string(almaz));
    EXPECT_EQ(text(later, "ScoreText"), std::to_string(almaz + 20));
    EXPECT_EQ(later["ads"]["first"]["shows"], 1);
    // One load and one show: the video is used up and the game has not asked for another.
    EXPECT_EQ(later["ads"]["first"]["loads"], 1);
    EXPECT_FALSE(later["ads"]["first"]["loaded"]);

    // The same script and seed replay exactly, network answers included.
    ScriptRun again = run(script);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.snapshots, r.snapshots);
}

TEST_F(AdsEndToEnd, WithoutAVideoTheNoticeSaysWhy) {
    // The third case gives no network command, so that the `--offline` argument by itself has to
    // bring the same notice as `network off`.
    struct Case {
        const char* network;
        const char* args;
        const char* notice;
        const char* other;
        bool online;
    } cases[] = {
        {"network on\n", "", "AdsNotLoaded", "NoInternet", true},
        {"network off\n", "", "NoInternet", "AdsNotLoaded", false},
        {"", "--offline", "NoInternet", "AdsNotLoaded", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.network) + c.args);
        std::string panel = kOnTheAddDiamondsPanel;
        // Takes the leading "network on" off the shared script, which would otherwise undo the
        // case's own network setting.
        panel.erase(0, std::string("network on\n").size());
        ScriptRun r = run(std::string("ads first nofill\nads second nofill\n") + c.network + panel +
                              "click AlmazMenuAds\ndump -\nwait 1\ndump -\n",
                          c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.snapshots.size(), 3u);
        const json& at = r.snapshots[1];
        EXPECT_EQ(at["ads"]["network"], c.online);
        EXPECT_TRUE(at["ads"]["showing"].is_null());
        EXPECT_EQ(localX(at, c.notice), 0.0);
        EXPECT_NE(localX(at, c.other), 0.0);
        // A second later the panel has left its open place, while the notice is still at 0,
        // waiting for the player.
        EXPECT_NE(localX(r.snapshots[2], "AvelacnelAlmazner"), 0.0);
        EXPECT_EQ(localX(r.snapshots[2], c.notice), 0.0);
    }
}

// A solved level: the double prize from the second service, then the advance pays 20.
TEST_F(AdsEndToEnd, TheDoublePrizeRaisesTheLevelsPaymentToTwenty) {
    const std::string spell = spellTheAnswer();
    ASSERT_FALSE(spell.empty());

    ScriptRun r = run("ads second fill\nframes 1\nclick Play\nwait 1.5\n" + spell +
                      "wait 1\ndump -\n"
                      "click DubleTenAds\ndump -\n"
                      "advert finish\ndump -\n"
                      "click NextTeam\nwait 2\ndump -\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.snapshots.size(), 4u);
    const auto& s = r.snapshots;
    const int almaz = s[0]["prefs"]["Almaz"];
    ASSERT_TRUE(s[0]["game"]["win"]);
    // The plain prize of the solved level, which the reward below turns into "+20".
    EXPECT_EQ(text(s[0], "Prize"), "+2");
    EXPECT_TRUE((*object(s[0], "DublTen"))["visible"]);

    EXPECT_EQ(s[1]["ads"]["showing"], "second");
    EXPECT_EQ(s[1]["sounds"], json({"Click"}));

    EXPECT_TRUE(s[2]["ads"]["showing"].is_null());
    EXPECT_TRUE(s[2]["game"]["prizeBool"]);
    EXPECT_EQ(text(s[2], "Prize"), "+20");
    EXPECT_FALSE((*object(s[2], "DublTen"))["visible"]);
    // The reward changes what the level will pay, not the balance. The payment comes with
    // NextTeam, as 20 in place of the 2 and not 22.
    EXPECT_EQ(s[2]["prefs"]["Almaz"], almaz);

    EXPECT_EQ(s[3]["prefs"]["Almaz"], almaz + 20);
    EXPECT_EQ(s[3]["prefs"]["NumberQ"], 1);
    EXPECT_EQ(s[3]["ads"]["second"]["shows"], 1);
}

// A script's back is the player's back key: with a rewarded advert on its
// card it closes the advert, early, so the prize stays as it was.
TEST_F(AdsEndToEnd, BackClosesAnAdvertOnScreenAsThePlayersBackKeyDoes) {
    const std::string spell = spellTheAnswer();
    ASSERT_FALSE(spell.empty());
    // The three dumps show the advert up, the state straight after `back`, and a second later, so
    // a late reward would be seen too.
    ScriptRun r = run("ads second fill\nframes 1\nclick Play\nwait 1.5\n" + spell +
                      "wait 1\nclick DubleTenAds\nframes 1\ndump -\nback\ndump -\n"
                      "wait 1\ndump -\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.snapshots.size(), 3u);
    EXPECT_EQ(r.snapshots[0]["ads"]["showing"], "second");
    EXPECT_TRUE(r.snapshots[1]["ads"]["showing"].is_null()) << "back left the advert up";
    EXPECT_FALSE(r.snapshots[1]["game"]["prizeBool"]) << "closed early: no reward";
    EXPECT_EQ(text(r.snapshots[2], "Prize"), "+2");
    EXPECT_TRUE(r.snapshots[2]["game"]["win"]) << "the solved level is still on screen";
}

// A solved level, the menu, Play: the bottom banner comes up with the success
// banner still in, and the advance button stays whole above it, for a tap at
// its centre as for `click NextTeam`.
TEST_F(AdsEndToEnd, TheBottomBannerLeavesTheAdvanceButtonWhole) {
    const std::string spell = spellTheAnswer();
    ASSERT_FALSE(spell.empty());
    const std::string solvedAndBack = "network on\nframes 1\nclick Play\nwait 1.5\n" + spell +
                                      "wait 1\nclick BackToMenu\nwait 1\n";

    // The seed is repeated because these arguments replace the default ones, and the taps in
    // `spell` fit that deal alone.
    const std::string args = "--seed 4 --first-ads fill";
    ScriptRun look = run(solvedAndBack + "click Play\nwait 1.5\ndump -\n", args);
    ASSERT_EQ(look.status, 0) << look.err;
    ASSERT_EQ(look.snapshots.size(), 1u);
    const json& snap = look.snapshots[0];
    ASSERT_TRUE(snap["game"]["win"]);
    const json* banner = object(snap, "AdBanner");
    const json* next = object(snap, "NextButton");
    ASSERT_TRUE(banner && next);
    ASSERT_TRUE((*banner)["visible"]) << "Play shows the banner";
    ASSERT_TRUE((*next)["visible"]);
    // Positions are centres and y grows upwards, so an edge is half the height away: a button with
    // cy -600 and h 100 has its bottom at -650.
    const double nextBottom = (*next)["cy"].get<double>() - (*next)["h"].get<double>() / 2;
    const double bannerTop = (*banner)["cy"].get<double>() + (*banner)["h"].get<double>() / 2;
    EXPECT_GE(nextBottom, bannerTop) << "the advance button reaches under the banner";

    const std::string tapCentre = "tap " + std::to_string((*next)["cx"].get<double>()) + " " +
                                  std::to_string((*next)["cy"].get<double>()) + "\n";
    // Both presses start from a cleared store and replay the whole way to the button, so the first
    // one's advance cannot help the second.
    for (const std::string& press : {std::string("click NextTeam\n"), tapCentre}) {
        SCOPED_TRACE(press);
        ScriptRun r =
            run(solvedAndBack + "click Play\nwait 1.5\n" + press + "wait 2\ndump -\n", args);
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.snapshots.size(), 1u);
        EXPECT_EQ(r.snapshots[0]["prefs"]["NumberQ"], 1) << "the press advanced";
        EXPECT_FALSE(r.snapshots[0]["game"]["win"]);
    }
}

TEST_F(AdsEndToEnd, LoadsTakeTheLatencyAndFollowTheFillSettings) {
    // With a latency of 0.5 s, the dump after the 0.45 s wait falls before the loads are due, and
    // the one 0.1 s later falls after. The last part changes the latency and the second service's
    // fill while the script runs, overriding the `--second-ads nofill` it started with.
    ScriptRun r =
        run("ads first fill\n"
            "frames 1\n"
            "dump -\n"
            "wait 0.45\n"
            "dump -\n"
            "wait 0.1\n"
            "dump -\n"
            "ads latency 0\n"
            "ads second fill\n"
            "frames 1\n"
            "dump -\n",
            "--ads-latency 0.5 --second-ads nofill");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.snapshots.size(), 4u);
    const json& start = r.snapshots[0]["ads"];
    EXPECT_EQ(start["first"]["loads"], 1);
    EXPECT_EQ(start["interstitial"]["requests"], 1);
    EXPECT_TRUE(start["banner"]["created"]);
    EXPECT_FALSE(start["first"]["loaded"]);
    EXPECT_FALSE(r.snapshots[1]["ads"]["first"]["loaded"]);
    const json& loaded = r.snapshots[2]["ads"];
    EXPECT_TRUE(loaded["first"]["loaded"]);
    EXPECT_TRUE(loaded["interstitial"]["loaded"]);
    EXPECT_TRUE(loaded["banner"]["loaded"]);
    EXPECT_FALSE(loaded["banner"]["shown"]);
    EXPECT_FALSE(loaded["second"]["ready"]);
    EXPECT_TRUE(r.snapshots[3]["ads"]["second"]["ready"]);
}

TEST_F(AdsEndToEnd, RefusesWhatItCannotDo) {
    // `advert finish` is a good command while an advert is up, as the tests above use it; here it
    // is refused because none is. The others lack a word or carry a value that is not accepted.
    for (const char* line :
         {"advert finish", "advert close", "advert fail", "advert", "ads first", "ads third fill",
          "ads first maybe", "ads latency -1", "ads latency inf", "network", "network maybe"}) {
        SCOPED_TRACE(line);
        ScriptRun r = run(std::string("frames 1\n") + line + "\ndump -\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("script line 2"), std::string::npos) << r.err;
        EXPECT_TRUE(r.snapshots.empty());
    }
    for (const char* args :
         {"--first-ads sometimes", "--second-ads yes", "--ads-latency -1", "--ads-latency nan"}) {
        SCOPED_TRACE(args);
        ScriptRun r = run("dump -\n", args);
        EXPECT_NE(r.status, 0);
        EXPECT_TRUE(r.snapshots.empty());
    }
}

}  // namespace
}  // namespace surati::testing
