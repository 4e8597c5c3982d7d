// A player with a keyboard and no pointer, through the real program's
// runner: every control is reached by Tab, Space and Enter press it, and
// what a screen reader is told ("said") follows the screen, the level and
// each verdict.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "RunScript.h"
#include "app/Announcement.h"
#include "app/Program.h"
#include "app/front/Session.h"
#include "game/GameController.h"
#include "platform/Strings.h"

namespace surati::testing {
namespace {

struct Folder {
    std::filesystem::path path = makeTempDir();
    ~Folder() { std::filesystem::remove_all(path); }
};

TEST(Keyboard, EnterOnTheMenuStartsAndTabReachesEveryControlOfTheBoard) {
    Folder data;
    std::string script = "frames 1\ndump -\nkey Enter\nwait 1\ndump -\n";
    // Round the whole board and past its end: the bar's two buttons, 25
    // cells, the hint button, 14 tiles (the slots take no tap while empty).
    for (int i = 0; i < 45; ++i) script += "key Tab\ndump -\n";
    const ScriptRun run = runScript(script, data.path, "--seed 5");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.snapshots.size(), 47u);
    EXPECT_EQ(run.snapshots[0]["said"], "მთავარი მენიუ");
    EXPECT_EQ(run.snapshots[1]["said"],
              "Lv. 1. გახსენი უჯრა და ნახე სურათი. დონეზე 5 გახსნაა. შეეხე ასოებს და ააწყვე სიტყვა")
        << "the first level's words on how to play, told until the first touch";
    std::set<std::string> reached;
    std::size_t cells = 0, tiles = 0;
    for (std::size_t i = 2; i < run.snapshots.size(); ++i) {
        const auto& focus = run.snapshots[i]["focus"];
        if (focus.is_null()) continue;
        const std::string path = focus.get<std::string>();
        if (!reached.insert(path).second) continue;
        cells += path.find("/Kletka") != std::string::npos;
        tiles += path.find("/Keyboard/") != std::string::npos;
    }
    EXPECT_EQ(cells, 25u);
    EXPECT_EQ(tiles, 14u);
    EXPECT_EQ(reached.size(), 25u + 14u + 3u);
    EXPECT_TRUE(reached.count("Canvas/Opshi/Game/BgGame/TopBar/BackButton"));
    // Past the last control the focus is on none (a page lets the browser's
    // focus move on), and the next Tab starts again at the first.
    EXPECT_TRUE(run.snapshots[2 + 42]["focus"].is_null()) << run.snapshots[2 + 42]["focus"];
    EXPECT_EQ(run.snapshots[2 + 43]["focus"], run.snapshots[2]["focus"]);
}

TEST(Keyboard, SpaceOpensACellAndTheVerdictsAreSaid) {
    Folder play;
    // Back, +, then the first cell; Enter presses a focused control as Space does.
    std::string s = "frames 1\nkey Enter\nwait 1\nkey Tab\nkey Tab\nkey Tab\ndump -\n";
    s += "key Space\nwait 1\ndump -\n";      // the cell opens
    s += "type iroweulb\nwait 1\ndump -\n";  // the word's letters, wrong
    for (int i = 0; i < 8; ++i) s += "key Backspace\n";
    s += "type broweuli\nwait 2\ndump -\n";  // the right word
    s += "key Enter\nwait 2\ndump -\n";      // on to level 2
    const ScriptRun r = runScript(s, play.path, "--seed 5");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.snapshots.size(), 5u);
    EXPECT_EQ(r.snapshots[0]["said"], "Lv. 1. უჯრა 1");
    EXPECT_EQ(r.snapshots[1]["game"]["clickVandak"], 4) << "Space opened the focused cell";
    // The focus went on to the next cell, and stays there.
    EXPECT_EQ(r.snapshots[2]["said"], "Lv. 1. არასწორია. უჯრა 2");
    EXPECT_EQ(r.snapshots[3]["said"], "Lv. 1. სწორია!");
    EXPECT_EQ(r.snapshots[4]["prefs"]["NumberQ"], 1);
    EXPECT_EQ(r.snapshots[4]["said"].get<std::string>().rfind("Lv. 2", 0), 0u)
        << r.snapshots[4]["said"];
}

TEST(Keyboard, APanelIsSaidAndTheFocusGoesToItsControls) {
    Folder data;
    std::string s = "frames 1\nkey Enter\nwait 1\nclick Advice\nwait 1\ndump -\nkey Tab\ndump -\n";
    const ScriptRun r = runScript(s, data.path, "--seed 5");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.snapshots.size(), 2u);
    EXPECT_EQ(r.snapshots[0]["said"].get<std::string>().rfind("მინიშნებები", 0), 0u)
        << r.snapshots[0]["said"];
    const auto& focus = r.snapshots[1]["focus"];
    ASSERT_TRUE(focus.is_string());
    EXPECT_NE(focus.get<std::string>().find("HushumMenu"), std::string::npos) << focus;
}

struct NoHost : front::Host {
    bool soundReady() const override { return false; }
    void play(const std::string&) override {}
    void open(const std::string&) override {}
    void quit() override {}
    void show(const platform::FrameList&) override {}
};

// A screen reader names every control a player can reach: each button of
// the scene, each cover cell, each tile with its letter.
TEST(Keyboard, EveryControlOfTheSceneHasASpokenName) {
    Options options;
    options.seed = 5;
    std::unique_ptr<Program> program = Program::create(
        options, std::make_unique<platform::MemoryPrefs>(), true, platform::Pictures());
    program->frame();
    GameController* gc = program->game();
    ASSERT_NE(gc, nullptr);
    std::vector<platform::Node> controls(gc->Vandak2.begin(), gc->Vandak2.end());
    controls.insert(controls.end(), gc->Klavyaturan.begin(), gc->Klavyaturan.end());
    for (const platform::Node& n : program->engine().scene().drawOrder())
        if (n.button()) controls.push_back(n);
    ASSERT_GT(controls.size(), 36u + 14u);
    for (const platform::Node& n : controls)
        EXPECT_FALSE(spokenName(*program, n).empty()) << n.name() << " has no spoken name";
}

// "*" at the end of what the table says is said stands for anything.
bool saidAs(const std::string& said, const std::string& want) {
    if (!want.empty() && want.back() == '*')
        return said.starts_with(want.substr(0, want.size() - 1));
    return said == want;
}

// The table the page's test plays too (tests/web/play.test.mjs): on each
// screen, each key as the window hands it to the session (a space is typed
// text there), then frames until nothing moves, and what is said then.
TEST(Keyboard, EveryScreensKeysAndWhatIsSaidAsTheSharedTableHasThem) {
    std::ifstream file(std::string(SURATI_SOURCE_DIR) + "/tests/keys.json");
    const nlohmann::json table = nlohmann::json::parse(file);
    ASSERT_FALSE(table.empty());
    for (const nlohmann::json& screen : table) {
        SCOPED_TRACE(screen["screen"].get<std::string>());
        Options options;
        options.seed = 5;
        std::unique_ptr<Program> program = Program::create(
            options, std::make_unique<platform::MemoryPrefs>(), true, platform::Pictures());
        NoHost host;
        front::Session session(*program, host);
        auto settle = [&] {
            for (int i = 0; i < 600 && (i < 2 || session.moving()); ++i) session.frame(1.0 / 60);
        };
        settle();
        int n = 0;
        for (const nlohmann::json& step : screen["steps"]) {
            ++n;
            if (step.contains("type")) {
                for (const std::string& c :
                     platform::splitLetters(step["type"].get<std::string>())) {
                    session.key(c);
                    settle();
                }
            } else {
                std::string key = step["key"];
                if (key == "Space") key = " ";
                for (int i = 0; i < step.value("times", 1); ++i) {
                    session.key(key);
                    settle();
                }
            }
            const std::string said = announcement(*program);
            EXPECT_TRUE(saidAs(said, step["said"]))
                << "step " << n << " (" << step.dump() << ") said: " << said;
        }
    }
}

}  // namespace
}  // namespace surati::testing
