/*
 * Plays the game through scripts and checks the board, the panels and the menu from the snapshots
 * that each dump returns. Runs within a test share one data folder, so a second run there is a
 * restart that finds what the first one stored. Snapshots are indexed in the order of the script's
 * dumps, so a dump added to a script shifts the numbers in the checks after it. A panel is open at
 * x = 0 and parked at -1300 or 1300, and a snapshot's sounds are those played since the dump
 * before it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "BuildSettings.h"
#include "RunScript.h"
#include "platform/SqlitePrefs.h"

namespace surati::testing {
namespace {

using nlohmann::json;

// Follows the pointer unchecked, so the cell must be in the snapshot. The result refers into the
// snapshot, which has to outlive it; do not pass a temporary.
const json& cell(const json& snap, int i) {
    return *object(snap, "Kletka" + std::to_string(i));
}

// The cells a tap can reach: shown with their hit area on.
std::set<int> tappable(const json& snap) {
    // Asks for all 36 cells even on a 5 x 5 level, where the last 11 are expected to be present
    // but out of reach. That is why the tests can compare with range(0, 25) and catch a stray cell
    // beyond the grid.
    std::set<int> out;
    for (int i = 0; i < 36; ++i) {
        const json& c = cell(snap, i);
        if (c["visible"].get<bool>() && c["hit"]["enabled"].get<bool>()) out.insert(i);
    }
    return out;
}

// The end is not included: range(0, 25, {3}) gives the 24 cells from 0 to 24 without 3.
std::set<int> range(int from, int to, std::set<int> except = {}) {
    std::set<int> out;
    for (int i = from; i < to; ++i)
        if (!except.count(i)) out.insert(i);
    return out;
}

// The tests compare this exactly and not within a margin, so a panel must come to rest on its end
// position and not merely near it.
float worldX(const json& snap, const std::string& name) {
    return (*object(snap, name))["x"].get<float>();
}

class BoardEndToEnd : public ::testing::Test {
  protected:
    // Runs after a failed ASSERT too, so a test that stops early still leaves no folder behind.
    void TearDown() override { std::filesystem::remove_all(data); }
    // GoogleTest builds a new fixture for every test, so each one starts with an empty folder;
    // only a test that loops has to clear it itself.
    std::filesystem::path data = makeTempDir();
};

TEST_F(BoardEndToEnd, FiveOpeningsAreKeptAcrossARestart) {
    // Opens the five cells on the diagonal, which uses up all the openings, then taps a sixth. The
    // five dumps are: the menu, right after Play, after the five taps, after the refused tap, and
    // a second later.
    ScriptRun first = runScript(
        "frames 2\ndump -\n"
        "click Play\ndump -\nwait 0.3\n"
        "tap Kletka0\ntap Kletka6\ntap Kletka12\ntap Kletka18\ntap Kletka24\ndump -\n"
        "tap Kletka5\ndump -\nwait 1\ndump -\n",
        data, "--seed 3");
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(first.snapshots.size(), 5u);
    EXPECT_TRUE(tappable(first.snapshots[0]).empty()) << "the menu is in front";
    EXPECT_EQ(tappable(first.snapshots[1]), range(0, 25)) << "right after Play";

    const json& opened = first.snapshots[2];
    EXPECT_EQ(opened["sounds"], json(std::vector<std::string>(5, "Bacelvandak")));
    EXPECT_EQ(opened["game"]["clickVandak"], 0);
    for (int i : {0, 6, 12, 18, 24}) EXPECT_EQ(opened["prefs"]["Kletka" + std::to_string(i)], 0);
    EXPECT_EQ(tappable(opened), range(0, 25, {0, 6, 12, 18, 24}));

    const json& refused = first.snapshots[3];
    // A refusal shows in four places: its own sound, no key for the cell, the counter's animation
    // switched on, and a count that stays at 0 instead of going below.
    EXPECT_EQ(refused["sounds"], json({"NoCountOkno"}));
    EXPECT_FALSE(refused["prefs"].contains("Kletka5"));
    EXPECT_TRUE((*object(refused, "CountVandak"))["animator"]["enabled"].get<bool>());
    EXPECT_EQ((*object(refused, "VandakBaceluqanakyText"))["text"]["text"], "0");
    EXPECT_EQ(refused["prefs"]["ClickVandak"], 0);
    for (int i : {0, 6, 12, 18, 24}) EXPECT_EQ(cell(first.snapshots[4], i)["image"]["alpha"], 0.0);

    ScriptRun second = runScript(
        "frames 1\ndump -\nclick Play\nwait 0.3\ndump -\ntap Kletka9\ndump -\n", data, "--seed 3");
    ASSERT_EQ(second.status, 0) << second.err;
    ASSERT_EQ(second.snapshots.size(), 3u);
    const json& back = second.snapshots[0];
    for (int i = 0; i < 25; ++i) {
        // The multiples of 6 below 25 are 0, 6, 12, 18 and 24, the cells tapped in the first run.
        // They must be transparent in the first dump already, with no fade replayed after a
        // restart.
        bool open = i % 6 == 0;
        EXPECT_EQ(cell(back, i)["image"]["alpha"], open ? 0.0 : 1.0) << "at once: " << i;
    }
    EXPECT_TRUE(tappable(back).empty());
    EXPECT_EQ(back["game"]["clickVandak"], 0);
    EXPECT_EQ(tappable(second.snapshots[1]), range(0, 25, {0, 6, 12, 18, 24}));
    EXPECT_EQ(worldX(second.snapshots[1], "BgMenu"), -1300.f);
    // The used-up count was restored along with the cells; a fresh five would have let Kletka9
    // open.
    EXPECT_EQ(second.snapshots[2]["sounds"], json({"NoCountOkno"}));
    EXPECT_FALSE(second.snapshots[2]["prefs"].contains("Kletka9"));
}

TEST_F(BoardEndToEnd, PanelsOpenAndCloseByTheirButtons) {
    // Most steps are dumped twice: at once, to see what changes in the same frame, and 0.3 seconds
    // later, when the panel has finished moving. The add-diamonds panel is the exception, dumped
    // on opening only after its move.
    ScriptRun run = runScript(
        "frames 1\nclick Play\nwait 0.3\ntap Kletka3\nwait 1\n"
        "click Advice\ndump -\nwait 0.3\ndump -\n"
        "click ExitAdvice\ndump -\nwait 0.3\ndump -\n"
        "click AddAlmaz\nwait 0.3\ndump -\n"
        "click ExitAddAlmaz\ndump -\nwait 0.3\ndump -\n"
        "click Advice\nwait 0.3\nback\ndump -\nwait 0.3\ndump -\n",
        data);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.snapshots.size(), 9u);
    // One cell is opened beforehand so that closing a panel is seen to unlock only the cells still
    // closed. A close that switched on every hit area would bring cell 3 back and fail.
    const std::set<int> unopened = range(0, 25, {3});
    const auto& s = run.snapshots;

    // The hint menu: backdrop at once, panel over a quarter second, cells locked.
    EXPECT_EQ(worldX(s[0], "BackgraundDark"), 0.f);
    EXPECT_NE(worldX(s[0], "HushumMenu"), 0.f);
    EXPECT_TRUE(tappable(s[0]).empty());
    EXPECT_EQ(worldX(s[1], "HushumMenu"), 0.f);
    EXPECT_EQ(s[0]["sounds"], json({"Click", "Bacelvandak", "Click"}));
    EXPECT_EQ(s[2]["sounds"], json({"Click"}));
    // The board is usable and the backdrop gone in the very frame of the close, while the panel
    // itself is only expected at its parking place in the next dump.
    EXPECT_EQ(tappable(s[2]), unopened);
    EXPECT_EQ(worldX(s[2], "BackgraundDark"), -1300.f);
    EXPECT_EQ(worldX(s[3], "HushumMenu"), -1300.f);

    EXPECT_EQ(worldX(s[4], "AvelacnelAlmazner"), 0.f);
    EXPECT_EQ(worldX(s[4], "BackgraundDark"), 0.f);
    EXPECT_TRUE(tappable(s[4]).empty());
    EXPECT_EQ(tappable(s[5]), unopened);
    // This panel parks on the right, at 1300, whereas the hint menu parks on the left, at -1300.
    EXPECT_EQ(worldX(s[6], "AvelacnelAlmazner"), 1300.f);
    EXPECT_EQ(worldX(s[6], "BackgraundDark"), -1300.f);
    EXPECT_EQ(s[4]["sounds"], json({"Click"}));
    EXPECT_EQ(s[5]["sounds"], json({"Click"}));

    // The hint button's click, then the back key's own and the three closes'; all cells locked.
    EXPECT_EQ(s[7]["sounds"], json(std::vector<std::string>(5, "Click")));
    EXPECT_TRUE(tappable(s[7]).empty());
    EXPECT_TRUE(tappable(s[8]).empty());
    // The back key leaves the level altogether: the menu stands in the middle, the game is moved
    // off to the right and the hint menu that was open is parked as well.
    EXPECT_EQ(worldX(s[8], "BgMenu"), 0.f);
    EXPECT_EQ(worldX(s[8], "BgGame"), 1300.f);
    EXPECT_EQ(worldX(s[8], "HushumMenu"), -1300.f);
    EXPECT_EQ(worldX(s[8], "BackgraundDark"), -1300.f);
}

// Level 12 with no diamonds: a hint is refused, and solving it brings the rate
// request of level 13.
TEST_F(BoardEndToEnd, ARefusedHintAndTheRateRequestByTheirButtons) {
    for (const std::string close : {"ExitReytingPlease", "RatingPlease"}) {
        SCOPED_TRACE(close);
        // Both rounds use the fixture's one folder, so the second must not find the Rating key or
        // the level index the first has stored. The folder is made again because the store is
        // opened directly here, before the program runs.
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        {
            std::unique_ptr<platform::SqlitePrefs> store =
                platform::SqlitePrefs::open(data, std::cerr);
            // The index counts from 0, so 11 is level 12. The inner block ends the store's life
            // before the program opens the same file.
            store->setInt("NumberQ", 11);
            store->setInt("Almaz", 0);
        }
        // This run only finds out which letters are dealt. The same seed and the same store give
        // the later run the same deal, so the taps built from this snapshot spell its word.
        ScriptRun deal = runScript("frames 1\ndump -\n", data, "--seed 5");
        ASSERT_EQ(deal.snapshots.size(), 1u) << deal.err;
        std::string spell;
        for (int t : deal.snapshots[0]["game"]["tar"])
            spell += "tap SymbolObj" + std::to_string(t) + "\n";

        // Dumps, in order: the refused hint at once and after the move, the panel closed, the rate
        // request over the next level, its button pressed, and the request parked.
        ScriptRun run = runScript(
            "frames 1\nclick Play\nwait 0.3\ntap Kletka3\nwait 1\n"
            "click Advice\nwait 0.3\nclick HelpSolveWord\ndump -\nwait 0.3\ndump -\n"
            "click ExitAddAlmaz\ndump -\nwait 0.3\n" +
                spell +
                "wait 0.5\nclick NextTeam\nwait 1.2\ndump -\n"
                "tap Kletka7\nclick " +
                close + "\ndump -\nwait 0.3\ndump -\n",
            data, "--seed 5");
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(run.snapshots.size(), 6u);
        const auto& s = run.snapshots;
        const std::set<int> unopened = range(0, 25, {3});

        // Closed and opened in one frame: two clicks, the add-diamonds panel wins.
        EXPECT_EQ(s[0]["sounds"], json({"Click", "Bacelvandak", "Click", "Click", "Click"}));
        EXPECT_EQ(worldX(s[0], "BackgraundDark"), 0.f);
        EXPECT_TRUE(tappable(s[0]).empty());
        EXPECT_EQ(worldX(s[1], "AvelacnelAlmazner"), 0.f);
        EXPECT_EQ(worldX(s[1], "HushumMenu"), -1300.f);
        // The hint was refused and not sold on credit: the balance is neither charged nor below 0.
        EXPECT_EQ(s[1]["prefs"]["Almaz"], 0);
        EXPECT_EQ(tappable(s[2]), unopened);

        // The rate request over the next level: nothing under it takes a tap.
        EXPECT_EQ(s[3]["prefs"]["NumberQ"], 12);
        EXPECT_EQ(worldX(s[3], "ReytingPlease"), 0.f);
        EXPECT_EQ(worldX(s[3], "BackgraundDark"), 0.f);
        // The tap came before the button, while the request was still in front, so the cell must
        // not have opened. It is read after the close, when the whole new board can be tapped
        // again.
        EXPECT_FALSE(s[4]["prefs"].contains("Kletka7"));
        EXPECT_EQ(tappable(s[4]), range(0, 25)) << "the new level, no cell opened";
        EXPECT_EQ(worldX(s[4], "BackgraundDark"), -1300.f);
        EXPECT_EQ(worldX(s[5], "ReytingPlease"), 1300.f);
        // Both buttons close the request, but only this one records the rating, opens the store
        // link and makes a second click. The other must leave no Rating key.
        if (close == "RatingPlease") {
            EXPECT_EQ(s[4]["prefs"]["Rating"], 1);
            EXPECT_EQ(s[4]["links"],
                      json({std::string("market://details?id=") + settings::kStoreId}));
            EXPECT_EQ(s[4]["sounds"], json({"Click", "Click"}));
        } else {
            EXPECT_FALSE(s[4]["prefs"].contains("Rating"));
            EXPECT_EQ(s[4]["sounds"], json({"Click"}));
        }
    }
}

// No video from either service: the add-diamonds panel gives way to a notice
// in the same frame, and the notice's button closes it.
TEST_F(BoardEndToEnd, TheNoticesWithoutAVideoCloseByTheirButtons) {
    // Neither service has a video in either round, so the network alone decides which notice
    // appears: on gives AdsNotLoaded, off gives NoInternet.
    for (const auto& [network, notice, close] : {std::tuple<std::string, std::string, std::string>{
                                                     "on", "AdsNotLoaded", "ExitAdsNotLoaded"},
                                                 {"off", "NoInternet", "ExitNoInternet"}}) {
        SCOPED_TRACE(notice);
        std::filesystem::remove_all(data);
        ScriptRun run = runScript("ads first nofill\nads second nofill\nnetwork " + network +
                                      "\nframes 1\nclick Play\nwait 0.3\ntap Kletka3\nwait 1\n"
                                      "click AddAlmaz\nwait 0.3\nclick AlmazMenuAds\ndump -\n"
                                      "wait 0.3\ntap Kletka7\nclick " +
                                      close + "\ndump -\nwait 0.3\ndump -\n",
                                  data);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(run.snapshots.size(), 3u);
        const auto& s = run.snapshots;
        // The four sounds belong to Play, the opened cell and the two buttons pressed, so the
        // notice has added none of its own.
        EXPECT_EQ(s[0]["sounds"], json({"Click", "Bacelvandak", "Click", "Click"}))
            << "the notice opens silently";
        EXPECT_EQ(worldX(s[0], notice), 0.f) << "at once";
        EXPECT_EQ(worldX(s[0], "BackgraundDark"), 0.f);
        EXPECT_TRUE(tappable(s[0]).empty());

        EXPECT_FALSE(s[1]["prefs"].contains("Kletka7")) << "the notice covers the picture";
        EXPECT_EQ(s[1]["sounds"], json({"Click"}));
        EXPECT_EQ(tappable(s[1]), range(0, 25, {3}));
        EXPECT_EQ(worldX(s[1], "BackgraundDark"), -1300.f);
        // Both the notice and the add-diamonds panel it replaced must end up parked; closing the
        // notice does not bring the panel back.
        EXPECT_EQ(worldX(s[2], notice), 1300.f);
        EXPECT_EQ(worldX(s[2], "AvelacnelAlmazner"), 1300.f);
    }
}

TEST_F(BoardEndToEnd, MenuLinksSoundAndExit) {
    // The first dump covers both links, the next two the sound switched off and on again, the last
    // the exit.
    ScriptRun run = runScript(
        "frames 1\nclick Rating\nclick OtherGames\ndump -\n"
        "click Mute\ndump -\nclick Mute\ndump -\n"
        "click ExitButton\ndump -\n",
        data);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.snapshots.size(), 4u) << "the run ends at the exit button";
    const auto& s = run.snapshots;
    EXPECT_EQ(s[0]["links"], json({std::string("market://details?id=") + settings::kStoreId,
                                   std::string("https://") + settings::kStoreHost +
                                       "/store/apps/developer?id=" + settings::kDeveloperId}));
    EXPECT_EQ(s[0]["prefs"]["Rating"], 1);
    EXPECT_EQ(s[0]["sounds"], json({"Click", "Click"}));
    EXPECT_EQ(s[1]["prefs"]["Music"], "No");
    // The setting changes before the click would sound: switching off is silent, and switching on,
    // two lines below, is heard.
    EXPECT_TRUE(s[1]["sounds"].empty());
    EXPECT_EQ(s[2]["prefs"]["Music"], "Yes");
    EXPECT_EQ(s[2]["sounds"], json({"Click"}));
    EXPECT_TRUE(s[3]["quit"].get<bool>());
    EXPECT_EQ(s[3]["sounds"], json({"Click"}));

    // The sound setting survives a restart.
    ScriptRun off = runScript("frames 1\nclick Mute\n", data);
    ASSERT_EQ(off.status, 0) << off.err;
    ScriptRun again = runScript("frames 1\nclick Play\ndump -\n", data);
    ASSERT_EQ(again.snapshots.size(), 1u);
    EXPECT_EQ(again.snapshots[0]["prefs"]["Music"], "No");
    EXPECT_TRUE(again.snapshots[0]["sounds"].empty());
    EXPECT_FALSE((*object(again.snapshots[0], "SoundOn"))["shown"].get<bool>());
}

}  // namespace
}  // namespace surati::testing
