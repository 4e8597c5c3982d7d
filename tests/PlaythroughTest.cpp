// The whole game played through the script runner, as a player would: taps on
// the tiles, the advance button, the notices closed, to the victory screen.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "RunScript.h"

namespace surati::testing {
namespace {

using nlohmann::json;

// Under the sanitizers a level takes about half a second of the runner's time:
// there the road stops past the first 6 x 6 levels, the first interstitial
// spots and the first rate requests; the victory path has its unit test.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kLevelsPlayed = 32;
#else
constexpr int kLevelsPlayed = 415;
#endif

// The program on the far end of two pipes: commands go to its standard input,
// snapshots come back on its standard output.
class Player {
  public:
    Player(const std::filesystem::path& dataDir, const std::string& seed) {
        int toGame[2], fromGame[2];
        if (pipe(toGame) != 0 || pipe(fromGame) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(toGame[0], 0);
            dup2(fromGame[1], 1);
            close(toGame[1]);
            close(fromGame[0]);
            std::string dir = dataDir.string();
            execl(SURATI_BINARY, SURATI_BINARY, "--headless", "--script", "-", "--data-dir",
                  dir.c_str(), "--seed", seed.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toGame[0]);
        close(fromGame[1]);
        in_ = fdopen(toGame[1], "w");
        out_ = fdopen(fromGame[0], "r");
        // The same device whatever the host: online, with adverts to show, so
        // the rate requests and the interstitials come as a player's would.
        send("network on");
        send("ads first fill");
    }
    ~Player() {
        if (in_) std::fclose(in_);
        if (out_) std::fclose(out_);
        if (pid_ > 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == 0) {
                kill(pid_, SIGTERM);
                waitpid(pid_, &status, 0);
            }
        }
    }
    bool running() const { return in_ && out_; }

    void send(const std::string& command) {
        std::fputs((command + "\n").c_str(), in_);
        std::fflush(in_);
    }
    json dump() {
        send("dump -");
        std::string line;
        for (int c; (c = std::fgetc(out_)) != EOF && c != '\n';)
            line.push_back(static_cast<char>(c));
        if (line.empty() || line.front() != '{') return json();
        return json::parse(line, nullptr, false);
    }
    // Ends the program and returns its exit status.
    int quit() {
        send("quit");
        std::fclose(in_);
        in_ = nullptr;
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
};

int pref(const json& snap, const char* key) {
    return snap["prefs"].contains(key) ? snap["prefs"][key].get<int>() : 0;
}

bool advertShowing(const json& snap) {
    return snap.contains("ads") && snap["ads"].contains("showing") &&
           !snap["ads"]["showing"].is_null();
}

bool onScreen(const json& snap, const std::string& name) {
    const json* o = object(snap, name);
    return o && (*o)["visible"].get<bool>() && (*o)["x"].get<float>() > -540.f &&
           (*o)["x"].get<float>() < 540.f;
}

// From the menu at start to the board of the stored level, as a player would.
void openBoard(Player& p) {
    p.send("wait 0.5");
    p.send("click Play");
    p.send("wait 0.5");
}

// Spells the level's word on the tiles that `tar` names; returns the snapshot after.
json spell(Player& p, const json& snap) {
    for (int t : snap["game"]["tar"]) p.send("tap SymbolObj" + std::to_string(t));
    return p.dump();
}

// What the road put in the player's way.
struct Interruptions {
    int adverts = 0;
    int rateRequests = 0;
};

// Presses the advance button and plays on until the next level is set up (or
// the victory screen is up), ending adverts and closing the rate request.
json advance(Player& p, Interruptions* seen = nullptr) {
    Interruptions none;
    Interruptions& n = seen ? *seen : none;
    p.send("wait 0.3");  // the success banner slides in
    p.send("click NextTeam");
    p.send("wait 0.95");
    json snap = p.dump();
    for (int i = 0; i < 40 && snap["game"]["win"].get<bool>(); ++i) {
        if (advertShowing(snap)) {
            p.send("advert finish");
            ++n.adverts;
        }
        p.send("wait 0.1");
        snap = p.dump();
    }
    // A rate request that opened during the advance is closed before the next taps.
    if (onScreen(snap, "ReytingPlease")) {
        p.send("click ExitReytingPlease");
        p.send("wait 0.3");
        snap = p.dump();
        ++n.rateRequests;
    }
    return snap;
}

class Playthrough : public ::testing::Test {
  protected:
    void SetUp() override { dataDir = makeTempDir(); }
    void TearDown() override { std::filesystem::remove_all(dataDir); }
    std::filesystem::path dataDir;
};

TEST_F(Playthrough, FirstLevelFromTheMenuByTaps) {
    Player p(dataDir, "5");
    ASSERT_TRUE(p.running());
    openBoard(p);
    json snap = p.dump();
    ASSERT_TRUE(snap.is_object());
    EXPECT_EQ(snap["game"]["numberQuestion"], 1);
    EXPECT_EQ(pref(snap, "Almaz"), 100);

    snap = spell(p, snap);
    EXPECT_TRUE(snap["game"]["win"].get<bool>());
    EXPECT_EQ(snap["game"]["playerAnswer"], "ბროწეული");
    p.send("wait 0.3");
    snap = p.dump();
    EXPECT_FLOAT_EQ((*object(snap, "Right"))["localY"].get<float>(), -482.f);
    EXPECT_EQ((*object(snap, "Prize"))["text"]["text"], "+2");

    snap = advance(p);
    EXPECT_FALSE(snap["game"]["win"].get<bool>());
    EXPECT_EQ(snap["game"]["numberQuestion"], 2);
    EXPECT_EQ((*object(snap, "NumberQ"))["text"]["text"], "Lv. 2");
    EXPECT_EQ(pref(snap, "NumberQ"), 1);
    EXPECT_EQ(pref(snap, "Almaz"), 102);
    EXPECT_EQ((*object(snap, "ScoreText"))["text"]["text"], "102");
    EXPECT_EQ(p.quit(), 0);

    // Started again, the game resumes at level 2 with the balance kept.
    Player again(dataDir, "6");
    again.send("wait 0.2");
    snap = again.dump();
    EXPECT_EQ(snap["game"]["numberQuestion"], 2);
    EXPECT_EQ((*object(snap, "ScoreText"))["text"]["text"], "102");
    EXPECT_EQ(again.quit(), 0);
}

TEST_F(Playthrough, TheSuccessImageIsSeenOnEveryRightAnswer) {
    Player p(dataDir, "4");
    ASSERT_TRUE(p.running());
    openBoard(p);
    json snap = p.dump();
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        ASSERT_EQ(pref(snap, "NumberQ"), level - 1);
        p.send("wait 0.1");
        spell(p, snap);
        p.send("wait 0.7");  // its pop comes to rest
        json solved = p.dump();
        ASSERT_TRUE(solved["game"]["win"].get<bool>());
        const json* image = object(solved, "RightImage");
        ASSERT_TRUE(image);
        EXPECT_TRUE((*image)["visible"].get<bool>());
        // What the player sees: the plate and its words at full alpha.
        EXPECT_EQ((*image)["drawnAlpha"], 1.0);
        EXPECT_EQ((*image)["image"]["drawnAlpha"], 1.0);
        const json* words = objectAt(solved, (*image)["path"].get<std::string>() + "/Text");
        ASSERT_TRUE(words);
        EXPECT_EQ((*words)["drawnAlpha"], 1.0);
        snap = advance(p);
        ASSERT_FALSE(snap["game"]["win"].get<bool>());
        EXPECT_EQ((*object(snap, "RightImage"))["drawnAlpha"], 0.0) << "hidden on the next level";
    }
    EXPECT_EQ(p.quit(), 0);
}

TEST_F(Playthrough, ARestartBringsBackTheLevelAsItWasStored) {
    auto cell = [](const json& snap, int i) { return *object(snap, "Kletka" + std::to_string(i)); };
    Player p(dataDir, "3");
    openBoard(p);
    spell(p, p.dump());
    json snap = advance(p);
    ASSERT_EQ(snap["game"]["numberQuestion"], 2);

    // Mid-level: two cells opened, a letter placed, an opening bought.
    p.send("tap Kletka3");
    p.send("tap Kletka17");
    p.send("tap SymbolObj" + std::to_string(snap["game"]["tar"][0].get<int>()));
    p.send("click Advice");
    p.send("wait 0.5");
    p.send("click GetWindow");
    p.send("wait 1");
    snap = p.dump();
    ASSERT_EQ(pref(snap, "Almaz"), 92);
    ASSERT_EQ(pref(snap, "ClickVandak"), 4);
    ASSERT_EQ(snap["game"]["lettersPressed"], 1);
    ASSERT_EQ(p.quit(), 0);

    Player again(dataDir, "4");
    again.send("wait 0.2");
    again.send("click Play");
    again.send("wait 0.5");
    snap = again.dump();
    EXPECT_EQ(snap["game"]["numberQuestion"], 2);
    EXPECT_EQ((*object(snap, "ScoreText"))["text"]["text"], "92");
    EXPECT_EQ((*object(snap, "VandakBaceluqanakyText"))["text"]["text"], "4");
    for (int i = 0; i < 25; ++i) {
        bool opened = i == 3 || i == 17;
        EXPECT_EQ(cell(snap, i)["image"]["alpha"].get<float>(), opened ? 0.f : 1.f) << i;
        EXPECT_EQ(cell(snap, i)["hit"]["enabled"].get<bool>(), !opened) << i;
    }
    EXPECT_EQ(snap["game"]["lettersPressed"], 0) << "the board starts afresh";

    // Stopped during the advance: the next level, paid, with its cells closed.
    snap = spell(again, snap);
    ASSERT_TRUE(snap["game"]["win"].get<bool>());
    again.send("wait 0.3");
    again.send("click NextTeam");
    again.send("wait 0.3");
    ASSERT_EQ(again.quit(), 0);

    Player third(dataDir, "5");
    third.send("wait 0.2");
    snap = third.dump();
    EXPECT_EQ(snap["game"]["numberQuestion"], 3);
    EXPECT_EQ((*object(snap, "ScoreText"))["text"]["text"], "94");
    for (int i = 0; i < 25; ++i) EXPECT_EQ(cell(snap, i)["image"]["alpha"].get<float>(), 1.f) << i;
    EXPECT_EQ(third.quit(), 0);
}

TEST_F(Playthrough, EveryLevelToTheVictoryScreen) {
    Player p(dataDir, "11");
    ASSERT_TRUE(p.running());
    openBoard(p);
    json snap = p.dump();
    ASSERT_TRUE(snap.is_object());
    int expected = 100;
    Interruptions seen;
    for (int level = 1; level <= kLevelsPlayed; ++level) {
        SCOPED_TRACE(level);
        ASSERT_EQ(snap["game"]["numberQuestion"], level);
        ASSERT_FALSE(snap["game"]["win"].get<bool>());
        snap = spell(p, snap);
        ASSERT_TRUE(snap["game"]["win"].get<bool>()) << snap["game"]["playerAnswer"];
        snap = advance(p, &seen);
        expected += 2;
        ASSERT_EQ(pref(snap, "Almaz"), expected);
        if (level < 415) {
            ASSERT_EQ(snap["game"]["numberQuestion"], level + 1);
        }
    }
    // An interstitial on the way to every fourth level number, a rate request
    // on the way to every thirteenth (the victory path counts as 415).
    const int lastNumber = std::min(kLevelsPlayed + 1, 415);
    EXPECT_EQ(seen.adverts, lastNumber / 4);
    EXPECT_EQ(seen.rateRequests, lastNumber / 13);
    if (kLevelsPlayed < 415) {
        EXPECT_EQ(pref(snap, "NumberQ"), kLevelsPlayed);
        EXPECT_EQ(p.quit(), 0);
        return;
    }
    p.send("wait 0.5");
    snap = p.dump();
    const json* victory = object(snap, "Victory");
    ASSERT_TRUE(victory);
    EXPECT_FLOAT_EQ((*victory)["x"].get<float>(), 0.f);
    EXPECT_TRUE((*victory)["visible"].get<bool>());
    EXPECT_EQ(pref(snap, "NumberQ"), 414);
    EXPECT_EQ(pref(snap, "Almaz"), 100 + 415 * 2);
    EXPECT_EQ(snap["game"]["numberQuestion"], 415);

    // The victory screen's own button leads back to the menu.
    p.send("tap VictoryMenuButton");
    p.send("wait 0.5");
    snap = p.dump();
    EXPECT_FLOAT_EQ((*object(snap, "BgMenu"))["x"].get<float>(), 0.f);
    EXPECT_EQ(p.quit(), 0);
}

}  // namespace
}  // namespace surati::testing
