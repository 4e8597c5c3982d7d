/*
 * Drives the panel operations of AdviceAndOther on the running game and checks where panels and
 * backdrop stand, which cells take hits and which sounds were played. Each test starts with
 * playGame(), then calls operations directly through run() and aao() or presses their buttons, and
 * lets frames pass before reading results. A table of single operations covers position, timing
 * and sound. The other tests cover closing an unopened panel, several calls in one frame, taps
 * under an open panel and the buttons themselves. Sounds pile up in audio until take() empties it,
 * so set-up noise has to be dropped before the checked step.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GameFixture.h"

namespace surati::testing {
namespace {

using Op = void (AdviceAndOther::*)();

// Object names of the panels. places() and the one-frame test look each of them up, so a panel
// missing here would go unchecked there.
const std::vector<std::string> kPanels = {"HushumMenu", "AvelacnelAlmazner", "NoInternet",
                                          "AdsNotLoaded", "ReytingPlease"};

// What an operation leaves of the cells' hit areas: all off, on except for cells stored as opened,
// or as they were before the call.
enum class Cells { Locked, Refreshed, Unchanged };

class Panels : public GameFixture {
  protected:
    // On the game screen with cell 3 opened, so a refresh differs from "all enabled".
    void playGame() {
        // Tests call this once per case within one body, so it has to bring the game back to a
        // playable board each time. The final take() drops the sounds of the menu and of opening
        // cell 3.
        startGame();
        click("Play");
        seconds(0.3);
        tap("Kletka3");
        seconds(1.0);
        audio.take();
    }
    void run(Op op) { (aao().*op)(); }
    float x(const std::string& name) { return find(name).worldPosition().x; }
    // Hit state of every cell, in Vandak2 order. expected() builds its list by cell index, so the
    // two compare correctly only while position i holds cell i.
    std::vector<bool> hits() {
        std::vector<bool> h;
        for (const Node& c : gc().Vandak2) h.push_back(c.hitEnabled());
        return h;
    }
    // `before` is read only for Unchanged, so callers expecting another state pass an empty list.
    // With only cell 3 stored, Refreshed gives false at index 3 and true elsewhere, while Locked
    // gives false throughout.
    std::vector<bool> expected(Cells cells, const std::vector<bool>& before) {
        if (cells == Cells::Unchanged) return before;
        std::vector<bool> h;
        for (int i = 0; i < kCellCount; ++i)
            h.push_back(cells == Cells::Refreshed && !prefs.has(keys::kletka(i)));
        return h;
    }
    // Where every panel and the backdrop stand once the slides are over.
    std::map<std::string, float> places() {
        std::map<std::string, float> p;
        for (const std::string& name : kPanels) p[name] = x(name);
        p["BackgraundDark"] = x("BackgraundDark");
        return p;
    }
};

// One row of the table: an operation, the state it starts from and everything it should leave
// behind.
struct OneOp {
    const char* name;
    Op op;
    Op opener;  // run (and settled) first, so that a close closes an open panel
    const char* panel;
    // Resting x once any slide is over: 0 is open, and closed is -1300 for HushumMenu but 1300 for
    // the other panels.
    float panelX;
    bool atOnce;  // the panel is in place within the call
    bool clicks;
    // Checked straight after the call, since the backdrop never slides: 0 when it covers the
    // board, -1300 when it is away.
    float backdropX;
    Cells cells;
};

// Reading the ExitAdvice row: Advice first brings HushumMenu to 0, then the close sends the
// backdrop to -1300 at once, slides the panel to -1300, clicks once and refreshes the cells.
// ExitHelpSolveWord moves the same things but leaves the cells as Advice locked them.
const OneOp kOps[] = {
    {"Advice", &AdviceAndOther::Advice, nullptr, "HushumMenu", 0, false, true, 0, Cells::Locked},
    {"ExitAdvice", &AdviceAndOther::ExitAdvice, &AdviceAndOther::Advice, "HushumMenu", -1300, false,
     true, -1300, Cells::Refreshed},
    {"ExitHelpSolveWord", &AdviceAndOther::ExitHelpSolveWord, &AdviceAndOther::Advice, "HushumMenu",
     -1300, false, true, -1300, Cells::Unchanged},
    {"AddAlmaz", &AdviceAndOther::AddAlmaz, nullptr, "AvelacnelAlmazner", 0, false, true, 0,
     Cells::Locked},
    {"ExitAddAlmaz", &AdviceAndOther::ExitAddAlmaz, &AdviceAndOther::AddAlmaz, "AvelacnelAlmazner",
     1300, false, true, -1300, Cells::Refreshed},
    {"NoInternet", &AdviceAndOther::NoInternet, nullptr, "NoInternet", 0, true, false, 0,
     Cells::Locked},
    {"ExitNoInternet", &AdviceAndOther::ExitNoInternet, &AdviceAndOther::NoInternet, "NoInternet",
     1300, false, true, -1300, Cells::Refreshed},
    {"AdsNotLoaded", &AdviceAndOther::AdsNotLoaded, nullptr, "AdsNotLoaded", 0, true, false, 0,
     Cells::Locked},
    {"ExitAdsNotLoaded", &AdviceAndOther::ExitAdsNotLoaded, &AdviceAndOther::AdsNotLoaded,
     "AdsNotLoaded", 1300, false, true, -1300, Cells::Refreshed},
    {"ReytingPlease", &AdviceAndOther::ReytingPlease, nullptr, "ReytingPlease", 0, true, false, 0,
     Cells::Locked},
    {"ExitReytingPlease", &AdviceAndOther::ExitReytingPlease, &AdviceAndOther::ReytingPlease,
     "ReytingPlease", 1300, false, true, -1300, Cells::Refreshed},
};

// Runs each row with and without a win. A win changes the outcome of Advice and AddAlmaz only; the
// other rows must behave the same both times.
TEST_F(Panels, EachOperationMovesSoundsAndLocksAsItShould) {
    for (bool win : {false, true}) {
        for (const OneOp& o : kOps) {
            SCOPED_TRACE(std::string(o.name) + (win ? " with win" : ""));
            playGame();
            if (o.opener) {
                run(o.opener);
                seconds(0.5);
                audio.take();
            }
            // Set after the opener has run, because Advice and AddAlmaz do nothing during a win
            // and the close would then have no open panel.
            gc().win = win;
            const bool refused =
                win && (o.op == &AdviceAndOther::Advice || o.op == &AdviceAndOther::AddAlmaz);
            // Taken between the opener and the operation, so a refusal can be shown to change
            // nothing and a slide to start from where the panel stood.
            std::vector<bool> before = hits();
            std::map<std::string, float> placesBefore = places();
            float start = x(o.panel);

            run(o.op);
            if (refused) {
                seconds(0.5);
                EXPECT_TRUE(audio.take().empty());
                EXPECT_EQ(places(), placesBefore);
                EXPECT_EQ(hits(), before);
                continue;
            }
            // The backdrop jumps; the panel jumps or slides over a quarter second.
            EXPECT_FLOAT_EQ(x("BackgraundDark"), o.backdropX);
            if (o.atOnce) {
                EXPECT_FLOAT_EQ(x(o.panel), o.panelX);
            } else {
                // A sliding panel has not moved yet when the call returns. Six frames make 0.1 s,
                // short of the quarter second, so it must not have arrived either.
                EXPECT_FLOAT_EQ(x(o.panel), start);
                frames(6);
                EXPECT_NE(x(o.panel), o.panelX) << "still sliding at 0.1 s";
            }
            // Cells are compared after a further frame, not right after the call.
            frame();
            EXPECT_EQ(hits(), expected(o.cells, before));
            seconds(0.3);
            EXPECT_FLOAT_EQ(x(o.panel), o.panelX);
            EXPECT_EQ(audio.take(),
                      o.clicks ? std::vector<std::string>{"Click"} : std::vector<std::string>{});
        }
    }
}

TEST_F(Panels, ClosingAPanelThatIsNotOpenStillClicksAndRefreshes) {
    playGame();
    // Locks the cells without opening a panel; otherwise they would already be enabled and the
    // refresh would not show.
    CoverLock(gc());
    aao().ExitNoInternet();
    frame();
    EXPECT_EQ(hits(), expected(Cells::Refreshed, {}));
    EXPECT_EQ(audio.take(), std::vector<std::string>{"Click"});
    EXPECT_FLOAT_EQ(x("BackgraundDark"), -1300.f);
}

// Operations run with no frame between them. The last one settles backdrop, cells and panels, yet
// the click of an earlier one is still heard.
TEST_F(Panels, TheLaterCallOfAFrameDecides) {
    struct Case {
        const char* name;
        std::vector<Op> before;  // settled first
        // For example, ExitAdvice then AddAlmaz: the first would refresh the cells, the second
        // locks them, and locked is what must remain.
        std::vector<Op> inOneFrame;
        std::vector<std::string> sounds;
        std::map<std::string, float> open;  // the panels left at x = 0
        float backdropX;
        Cells cells;
    };
    const Case cases[] = {
        {"a refused hint",
         {&AdviceAndOther::Advice},
         {&AdviceAndOther::ExitAdvice, &AdviceAndOther::AddAlmaz},
         {"Click", "Click"},
         {{"AvelacnelAlmazner", 0.f}},
         0.f,
         Cells::Locked},
        {"no video, no network",
         {&AdviceAndOther::AddAlmaz},
         {&AdviceAndOther::ExitAddAlmaz, &AdviceAndOther::NoInternet},
         {"Click"},
         {{"NoInternet", 0.f}},
         0.f,
         Cells::Locked},
        {"opened and closed at once",
         {},
         {&AdviceAndOther::AddAlmaz, &AdviceAndOther::ExitAddAlmaz},
         {"Click", "Click"},
         {},
         -1300.f,
         Cells::Refreshed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        playGame();
        for (Op op : c.before) run(op);
        seconds(0.5);
        audio.take();
        for (Op op : c.inOneFrame) run(op);
        frame();
        EXPECT_EQ(hits(), expected(c.cells, {}));
        seconds(0.5);
        EXPECT_EQ(audio.take(), c.sounds);
        EXPECT_FLOAT_EQ(x("BackgraundDark"), c.backdropX);
        for (const std::string& name : kPanels) {
            bool open = c.open.count(name) > 0;
            // Checked both ways: a listed panel must be at 0 and an unlisted one must not, which
            // catches a panel left open by the overruled call.
            EXPECT_EQ(x(name) == 0.f, open) << name << " at " << x(name);
        }
    }
}

TEST_F(Panels, NothingUnderAnOpenPanelTakesATap) {
    playGame();
    for (Op open : {&AdviceAndOther::Advice, &AdviceAndOther::NoInternet}) {
        run(open);
        seconds(0.5);
        // Even with the cells' hit areas on, the backdrop or the panel is hit first.
        CoverRefresh(gc());
        for (const char* under :
             {"Kletka0", "Kletka12", "SymbolObj0", "SymbolObj13", "BackButton", "AdviceButton"}) {
            // Asks the scene what a tap at the object's centre would reach, without tapping, so
            // buttons and letters can be probed with no side effects.
            Node hit = engine->scene().hitTest(find(under).worldRect().center());
            ASSERT_TRUE(hit) << under;
            EXPECT_TRUE(hit.name() == "BackgraundDark" ||
                        hit.path().find("/Panels/") != std::string::npos)
                << under << " reached " << hit.path();
        }
        // The same with a real tap: cell 0 must not be stored as opened, and the count stays at 4.
        tap("Kletka0");
        EXPECT_FALSE(prefs.has(keys::kletka(0)));
        EXPECT_EQ(gc().clickVandak, 4);
        // Both closes run whichever panel was opened, as closing one that is not open does no harm
        // here.
        aao().ExitAdvice();
        aao().ExitNoInternet();
        seconds(0.5);
    }
}

TEST_F(Panels, PanelsOpenAndCloseByTheirButtons) {
    playGame();
    click("Advice");
    frame();
    EXPECT_EQ(hits(), expected(Cells::Locked, {}));
    seconds(0.3);
    EXPECT_FLOAT_EQ(x("HushumMenu"), 0.f);
    click("ExitAdvice");
    EXPECT_EQ(hits(), expected(Cells::Refreshed, {}));
    seconds(0.3);
    click("AddAlmaz");
    seconds(0.3);
    EXPECT_FLOAT_EQ(x("AvelacnelAlmazner"), 0.f);
    EXPECT_EQ(hits(), expected(Cells::Locked, {}));
    click("ExitAddAlmaz");
    EXPECT_EQ(hits(), expected(Cells::Refreshed, {}));
    seconds(0.3);
    EXPECT_FLOAT_EQ(x("AvelacnelAlmazner"), 1300.f);
    EXPECT_FLOAT_EQ(x("BackgraundDark"), -1300.f);
    // The notices open from code; each closes by its own button.
    for (auto [open, close] :
         {std::pair<Op, const char*>{&AdviceAndOther::NoInternet, "ExitNoInternet"},
          {&AdviceAndOther::AdsNotLoaded, "ExitAdsNotLoaded"},
          {&AdviceAndOther::ReytingPlease, "ExitReytingPlease"}}) {
        run(open);
        frame();
        EXPECT_EQ(hits(), expected(Cells::Locked, {})) << close;
        click(close);
        EXPECT_EQ(hits(), expected(Cells::Refreshed, {})) << close;
        seconds(0.3);
    }
    // Seven clicks since playGame(): four from opening and closing the first two panels, three
    // from closing the notices, which open silently.
    EXPECT_EQ(audio.take(), std::vector<std::string>(7, "Click"));
}

}  // namespace
}  // namespace surati::testing
