#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFixture.h"
#include "RunScript.h"
#include "app/Program.h"
#include "app/front/Session.h"
#include "game/ProgressCode.h"
#include "game/Words.h"
#include "platform/Prefs.h"
#include "platform/Strings.h"
#include "screens/ProgressScreen.h"

namespace surati::testing {
namespace {

class ProgressScreenTest : public GameFixture {
  protected:
    ProgressScreen& screen() { return *engine->scene().findComponent<ProgressScreen>(); }
    bool shown(const std::string& name) { return find(name).visible(); }

    // The player's own progress: level 4, 77 diamonds, a cell open.
    void playedFourLevels() {
        prefs.setInt(keys::NumberQ, 3);
        prefs.setInt(keys::Almaz, 77);
        prefs.setInt(keys::kletka(2), 0);
        startGame();
    }

    // The screen opened from the menu, the entry opened and `code` read.
    void enter(const std::string& code) {
        click("OpenProgress");
        seconds(0.3);
        click("EnterCode");
        screen().setEntry(code);
        click("ReadCode");
    }

    // What a restart asked by the screen does in the program: the game built
    // again on the store.
    void restartIfAsked() {
        if (screen().restartWanted()) startGame();
    }
};

const std::string kTheirs = progressCode({{"NumberQ", 40}, {"Almaz", 340}, {"ClickVandak", 2}});

TEST_F(ProgressScreenTest, ACodeChangesNothingUntilConfirmedAndCancelLeavesAllAsItWas) {
    playedFourLevels();
    const auto before = prefs.all();
    enter(kTheirs);
    EXPECT_TRUE(shown("CodeConfirm"));
    EXPECT_EQ(find("ConfirmText").getText(),
              "კოდში: Lv. 41, 340 ალმასი\nახლა: Lv. 4, 77 ალმასი\nახლანდელი ცალკე შეინახება");
    EXPECT_EQ(prefs.all(), before);
    EXPECT_FALSE(screen().restartWanted());

    click("CancelImport");
    EXPECT_FALSE(shown("CodeConfirm"));
    EXPECT_EQ(prefs.all(), before);
    // Confirming once cancelled does nothing: the code must be read again.
    screen().ConfirmImport();
    EXPECT_EQ(prefs.all(), before);

    click("ReadCode");
    click("ConfirmImport");
    EXPECT_TRUE(screen().restartWanted());
    EXPECT_EQ(prefs.getInt(keys::NumberQ), 40);
    EXPECT_EQ(prefs.getInt(keys::Almaz), 340);
    EXPECT_FALSE(prefs.has(keys::kletka(2)));
    EXPECT_FALSE(prefs.getString(kProgressKeptAside).empty());
}

TEST_F(ProgressScreenTest, BadCodesSayOneLineAndChangeNothing) {
    playedFourLevels();
    std::string wrongCheck = kTheirs;
    wrongCheck.back() = wrongCheck.back() == 'Z' ? 'Y' : 'Z';
    const struct {
        std::string code, line;
    } cases[] = {
        {wrongCheck, "კოდი არასწორია: ასო შეცდომითაა ან აკლია"},
        {codeOfPayload(9, {1, 2, 3}), "კოდი თამაშის სხვა ვერსიისაა"},
        {std::string(150, 'A'), "კოდი ზედმეტად გრძელია"},
        {"AB1O-CDEF-GHJK", "კოდში უცხო სიმბოლოა"},
        {"AB", "კოდი ზედმეტად მოკლეა"},
        {"", "კოდი ზედმეტად მოკლეა"},
        // Values the game cannot use: a balance past its bound, a cell the level lacks.
        {codeOfPayload(1, {2, 0x80, 0x80, 0x80, 0x80, 0x08}), "კოდის მონაცემები თამაშს არ ერგება"},
        {codeOfPayload(1, {16, 0, 0, 0, 2, 0}), "კოდის მონაცემები თამაშს არ ერგება"},
    };
    const auto before = prefs.all();
    for (const auto& c : cases) {
        enter(c.code);
        EXPECT_EQ(find("EntryNotice").getText(), c.line) << c.code;
        EXPECT_FALSE(shown("CodeConfirm")) << c.code;
        EXPECT_EQ(prefs.all(), before) << c.code;
        EXPECT_FALSE(screen().restartWanted()) << c.code;
        click("ExitProgress");
        seconds(0.3);
    }
}

TEST_F(ProgressScreenTest, APasteTooLongIsHeldToTheBoundInWholeCharactersAndRefused) {
    playedFourLevels();
    std::string pasted;
    for (int i = 0; i < 300; ++i) pasted += "ა";  // three bytes each
    enter(pasted);
    EXPECT_EQ(screen().entry().size(), 198u);
    EXPECT_EQ(screen().entry().substr(0, 3), "ა");
    EXPECT_NE(find("EntryNotice").getText(), "");
    EXPECT_FALSE(shown("CodeConfirm"));
}

TEST_F(ProgressScreenTest, TheReplacedProgressComesBackOnceFromTheScreen) {
    playedFourLevels();
    const auto mine = prefs.all();
    enter(kTheirs);
    click("ConfirmImport");
    restartIfAsked();
    click("OpenProgress");
    seconds(0.3);
    EXPECT_EQ(find("LevelText").getText(), "Lv. 41");
    ASSERT_TRUE(shown("RestoreButton"));

    click("RestoreProgress");
    EXPECT_TRUE(screen().restartWanted());
    restartIfAsked();
    auto back = prefs.all();
    EXPECT_EQ(back, mine);

    click("OpenProgress");
    seconds(0.3);
    EXPECT_FALSE(shown("RestoreButton"));
    screen().RestoreProgress();
    EXPECT_EQ(find("ProgressNotice").getText(), "წინა პროგრესი ვერ დაბრუნდა");
    EXPECT_FALSE(screen().restartWanted());
    EXPECT_EQ(prefs.all(), mine);
}

TEST_F(ProgressScreenTest, TheBackKeyClosesWhatLiesOnTopThenTheScreenAndLeavesTheMenuWhereItIs) {
    playedFourLevels();
    // At start the menu would take a back key as its own (BackToMenu): not
    // while the screen is up.
    ASSERT_FALSE(menu().backmenu);
    click("OpenProgress");
    seconds(0.3);
    click("ShowSolved1");
    ASSERT_TRUE(shown("SolvedLarge"));
    EXPECT_EQ(find("LargeWord").getText(), platform::toUpper(wordList()[1]));
    click("EnterCode");  // under the picture: not reached
    EXPECT_FALSE(shown("EntryBackdrop"));
    click("ExitLarge");
    enter(kTheirs);
    ASSERT_TRUE(shown("CodeConfirm"));

    const std::vector<std::string> layers = {"CodeConfirm", "EntryBackdrop", "ProgressScreen"};
    for (const std::string& layer : layers) {
        audio.take();
        engine->input().backHeld = true;
        frame();
        engine->input().backHeld = false;
        seconds(0.3);
        EXPECT_FALSE(find(layer).visible() && find(layer).worldPosition().x == 0.f) << layer;
        EXPECT_EQ(audio.take().size(), 1u) << layer << ": one click, the menu's close not run";
    }
    EXPECT_FALSE(screen().open());
    EXPECT_FALSE(menu().backmenu);
    EXPECT_EQ(find("BgMenu").worldPosition().x, 0.f);
    EXPECT_EQ(prefs.getInt(keys::NumberQ), 3);
}

TEST_F(ProgressScreenTest, TheSolvedPicturesArePagedSixAtATimeFromTheLatest) {
    prefs.setInt(keys::NumberQ, 14);
    startGame();
    click("OpenProgress");
    seconds(0.3);
    EXPECT_EQ(find("SolvedPage").getText(), "3 / 3");
    EXPECT_TRUE(shown("Solved1"));
    EXPECT_FALSE(shown("Solved2"));  // 14 solved: two on the last page
    EXPECT_FALSE(shown("SolvedOnButton"));
    click("SolvedPageBack");
    EXPECT_EQ(find("SolvedPage").getText(), "2 / 3");
    EXPECT_TRUE(shown("Solved5"));
    click("ShowSolved5");
    EXPECT_EQ(find("LargeWord").getText(), platform::toUpper(wordList()[11]));

    // A swipe across the pictures turns the page as the arrows do; a short
    // drag, a tap, does not.
    auto drag = [&](float from, float to) {
        engine->input().press({from, 200.f});
        frame();
        engine->input().release({to, 200.f});
        frame();
    };
    click("ExitLarge");
    drag(300.f, -100.f);
    EXPECT_EQ(find("SolvedPage").getText(), "3 / 3");
    drag(-300.f, 200.f);
    drag(-300.f, 200.f);
    EXPECT_EQ(find("SolvedPage").getText(), "1 / 3");
    drag(-300.f, 200.f);  // the first page: nothing before it
    drag(0.f, -60.f);
    EXPECT_EQ(find("SolvedPage").getText(), "1 / 3");

    prefs.setInt(keys::NumberQ, 0);
    startGame();
    click("OpenProgress");
    seconds(0.3);
    EXPECT_TRUE(shown("SolvedEmpty"));
    EXPECT_FALSE(shown("Solved0"));
    EXPECT_FALSE(shown("SolvedPage"));
}

// What the front ends hand over: keys and pasted text reach the entry only
// while it is open, and the copied code goes to the host.
TEST(ProgressScreenSession, KeysAndPastesGoToTheEntryWhileItIsOpenAndTheCopyToTheHost) {
    struct Host : front::Host {
        std::vector<std::string> copied;
        bool soundReady() const override { return false; }
        void play(const std::string&) override {}
        void open(const std::string&) override {}
        void quit() override {}
        void copy(const std::string& text) override { copied.push_back(text); }
        void show(const platform::FrameList&) override {}
    } host;
    Options options;
    options.seed = 1;
    std::unique_ptr<Program> program = Program::create(
        options, std::make_unique<platform::MemoryPrefs>(), true, platform::Pictures());
    front::Session session(*program, host);
    auto settle = [&] {
        for (int i = 0; i < 60; ++i) session.frame(1.0 / 60);
    };
    settle();
    ProgressScreen* screen = program->engine().scene().findComponent<ProgressScreen>().get();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(session.paste("36TL"));
    screen->OpenProgress();
    settle();
    EXPECT_FALSE(session.paste("36TL")) << "the entry is closed";
    screen->CopyCode();
    settle();
    EXPECT_EQ(host.copied,
              std::vector<std::string>{progressCode(storedProgress(program->prefs()))});
    screen->EnterCode();
    settle();
    EXPECT_TRUE(session.key("3"));
    EXPECT_TRUE(session.key("6"));
    EXPECT_TRUE(session.paste("tl-2c\n"));
    EXPECT_TRUE(session.key("Backspace"));
    EXPECT_TRUE(session.key("ა"));  // no letter of a code: kept out
    EXPECT_EQ(screen->entry(), "36TL-2C");
    EXPECT_TRUE(session.enter("xyz"));
    EXPECT_EQ(screen->entry(), "XYZ");
}

// The program and its runner: the screen driven by the player's taps and
// keys, the code copied, typed on the keyboard, and the game built again.
TEST(ProgressScreenEndToEnd, TheCodeIsCopiedTypedAndConfirmedThroughTheRunner) {
    const auto dir = makeTempDir();
    const std::string script =
        "frames 3\nclick OpenProgress\nframes 20\nclick CopyCode\nprogress-code\ndump -\n"
        "click EnterCode\ntype " +
        kTheirs +
        "\nkey Backspace\nkey Enter\ndump -\n"
        "type " +
        kTheirs.substr(kTheirs.size() - 1) +
        "\nkey Enter\ndump -\nclick ConfirmImport\nframes 2\ndump -\n";
    const ScriptRun run = runScript(script, dir, "--seed 1");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.snapshots.size(), 4u);
    // Copied: the code the runner prints.
    EXPECT_EQ(run.snapshots[0]["clipboard"],
              progressCode({{"Almaz", 100}, {"ClickVandak", 5}, {"Music", "Yes"}}));
    // One character short: refused, said, nothing changed.
    EXPECT_NE(run.snapshots[1]["said"].get<std::string>().find("კოდის შეყვანა"), std::string::npos);
    EXPECT_FALSE(run.snapshots[1]["prefs"].contains("NumberQ"));
    // Whole again: asked.
    EXPECT_NE(run.snapshots[2]["said"].get<std::string>().find("Lv. 41, 340"), std::string::npos);
    EXPECT_FALSE(run.snapshots[2]["prefs"].contains("NumberQ"));
    // Confirmed: the new progress, the screen up again on it.
    EXPECT_EQ(run.snapshots[3]["prefs"]["NumberQ"], 40);
    EXPECT_NE(
        run.snapshots[3]["said"].get<std::string>().find("Lv. 41, 415-დან. პროგრესი ჩაიტვირთა"),
        std::string::npos);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace surati::testing
