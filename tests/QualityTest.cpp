// The store under faults, at the level of the whole program: a second copy of
// the game on the same folder, a database locked by another process during
// play, a data folder the game may not write. The store's own tests
// (SqlitePrefsTest) cover the file-level cases; these run the real binary.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LiveProgram.h"
#include "RunScript.h"

namespace surati::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::size_t countLines(const std::string& s) {
    return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
}

// The store file as another program sees it.
struct Stored {
    std::string integrity;
    std::map<std::string, std::string> values;
};
Stored readStore(const fs::path& dir) {
    Stored out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((dir / "prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        out.integrity = "cannot open";
        return out;
    }
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* p, int, char** v, char**) {
            static_cast<Stored*>(p)->integrity += v[0] ? v[0] : "";
            return 0;
        },
        &out, nullptr);
    sqlite3_exec(
        db, "SELECT key, value FROM prefs",
        [](void* p, int, char** v, char**) {
            static_cast<Stored*>(p)->values[v[0]] = v[1] ? v[1] : "<null>";
            return 0;
        },
        &out, nullptr);
    sqlite3_close(db);
    return out;
}

struct Folder {
    fs::path path = makeTempDir();
    ~Folder() {
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
};

// Where the sound button is: its taps change "Music", a change every build has.
std::string soundButton(const json& snap) {
    const json* b = object(snap, "SoundButton");
    return b ? "tap " + std::to_string((*b)["cx"].get<double>()) + " " +
                   std::to_string((*b)["cy"].get<double>())
             : "frames 1";
}

// One copy at a time keeps progress in a folder: a second one says so in one
// line and ends, and cannot roll the first one's progress back.
TEST(WholeProgramStore, SecondCopyOnTheSameFolderSaysSoAndEnds) {
    Folder data;
    Live first(data.path);
    ASSERT_TRUE(first.run("frames 1"));
    const std::string tapSound = soundButton(first.dump());
    ASSERT_TRUE(first.run(tapSound));

    const ScriptRun second = runScript("frames 1\n" + tapSound + "\nframes 30\n", data.path);
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(countLines(second.err), 1u) << second.err;
    EXPECT_NE(second.err.find("another copy of the game is using"), std::string::npos)
        << second.err;
    EXPECT_EQ(readStore(data.path).values["Music"], "No") << "the second copy wrote nothing";

    ASSERT_TRUE(first.run(tapSound));
    ASSERT_TRUE(first.run(tapSound));
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(first.err(), "");
    const Stored after = readStore(data.path);
    EXPECT_EQ(after.integrity, "ok");
    EXPECT_EQ(after.values.at("Music"), "No");
}

// Copies started together on a new folder each wait their turn (a short,
// bounded wait) instead of playing from memory.
TEST(WholeProgramStore, CopiesStartedTogetherEachKeepTheirProgressInTurn) {
    Folder data;
    std::string tapSound;
    {
        Folder probe;
        Live game(probe.path);
        ASSERT_TRUE(game.run("frames 1"));
        tapSound = soundButton(game.dump());
    }
    constexpr int kCopies = 3;
    std::vector<ScriptRun> runs(kCopies);
    std::vector<std::thread> started;
    for (ScriptRun& run : runs) {
        started.emplace_back([&] { run = runScript("frames 1\n" + tapSound + "\n", data.path); });
    }
    for (std::thread& t : started) t.join();
    for (const ScriptRun& run : runs) {
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "") << "every copy saves";
    }
    EXPECT_EQ(readStore(data.path).values.at("Music"), "No") << "three taps of the sound button";
}

// A lock held for a moment at start-up is waited out, not paid for with the
// whole run's saving.
TEST(WholeProgramStore, LockHeldForAMomentAtStartIsWaitedOut) {
    const struct {
        const char* name;
        bool databaseLock;  // else the folder lock of another copy
    } cases[] = {{"a database lock", true}, {"another copy ending", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder data;
        ASSERT_EQ(runScript("frames 1\n", data.path).status, 0);
        sqlite3* other = nullptr;
        int folder = -1;
        if (c.databaseLock) {
            ASSERT_EQ(sqlite3_open((data.path / "prefs.sqlite3").c_str(), &other), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        } else {
            folder = ::open(data.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_EQ(::flock(folder, LOCK_EX), 0);
        }
        Live game(data.path);
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        if (other) {
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        } else {
            ::close(folder);
        }
        ASSERT_TRUE(game.run("frames 1"));
        ASSERT_TRUE(game.run(soundButton(game.dump())));
        EXPECT_EQ(game.finish(), 0);
        EXPECT_EQ(game.err(), "") << "the store was taken up";
        EXPECT_EQ(readStore(data.path).values["Music"], "No");
    }
}

TEST(WholeProgramStore, DatabaseLockedDuringPlayIsSaidOnceAndCaughtUpAfter) {
    Folder data;
    Live game(data.path);
    ASSERT_TRUE(game.run("frames 1"));
    const std::string tapSound = soundButton(game.dump());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((data.path / "prefs.sqlite3").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& line : {tapSound, std::string("frames 60"), tapSound, tapSound}) {
        ASSERT_TRUE(game.run(line));
        EXPECT_FALSE(game.stored()) << line << ": acknowledged as stored while the store is locked";
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2))
        << "a locked store must not stall play";
    EXPECT_EQ(game.dump()["prefs"]["Music"], "No") << "play goes on from memory";
    EXPECT_EQ(countLines(game.err()), 1u) << game.err();
    EXPECT_NE(game.err().find("locked"), std::string::npos) << game.err();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(readStore(data.path).values["Music"], "Yes") << "the last commit stands";

    // The next change carries every change held in memory.
    ASSERT_TRUE(game.run(tapSound));
    EXPECT_TRUE(game.stored());
    ASSERT_TRUE(game.run(tapSound));
    EXPECT_TRUE(game.stored());
    EXPECT_EQ(readStore(data.path).values["Music"], "No");
    EXPECT_EQ(countLines(game.err()), 2u) << game.err();
    EXPECT_NE(game.err().find("works again"), std::string::npos) << game.err();
    game.kill();
    const Stored after = readStore(data.path);
    EXPECT_EQ(after.integrity, "ok");
    EXPECT_EQ(after.values.at("Music"), "No");
}

// Root may write anywhere: the folder's owner is made nobody and the game runs as nobody.
constexpr uid_t kNobody = 65534;

// A store that may be read but not written is not damaged: the game plays on
// from it in memory, says so once, and leaves it exactly as it was (root
// ignores modes, so the game runs as nobody).
TEST(WholeProgramStore, StoreThatCannotBeWrittenIsPlayedFromAndLeftAlone) {
    const struct {
        const char* name;
        bool folderReadOnly;
    } cases[] = {{"a read-only data folder", true},
                 {"a read-only file (0400) in a writable folder", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder data;
        const fs::path dir = data.path / "surati";
        {
            Live game(dir);
            ASSERT_TRUE(game.run("frames 1"));
            ASSERT_TRUE(game.run(soundButton(game.dump())));
            ASSERT_EQ(game.finish(), 0);
        }
        std::stringstream before;
        before << std::ifstream(dir / "prefs.sqlite3", std::ios::binary).rdbuf();
        const bool root = ::geteuid() == 0;
        if (root) {
            for (const auto& e : fs::recursive_directory_iterator(data.path))
                ASSERT_EQ(::chown(e.path().c_str(), kNobody, kNobody), 0);
            ASSERT_EQ(::chown(data.path.c_str(), kNobody, kNobody), 0);
        }
        fs::permissions(dir / "prefs.sqlite3", fs::perms::owner_read);
        if (c.folderReadOnly) fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);

        Live game(dir, root ? std::optional<uid_t>(kNobody) : std::nullopt);
        ASSERT_TRUE(game.run("frames 1"));
        const json first = game.dump();
        EXPECT_EQ(first["prefs"]["Music"], "No") << "the saved progress is read";
        const std::string tapSound = soundButton(first);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(game.run(tapSound));
        ASSERT_TRUE(game.run("frames 60"));
        const json snap = game.dump();
        EXPECT_EQ(snap["game"]["numberQuestion"], 1) << "the game is on";
        EXPECT_EQ(game.finish(), 0);
        EXPECT_EQ(countLines(game.err()), 1u) << game.err();
        EXPECT_NE(game.err().find("playing on from the saved progress"), std::string::npos)
            << game.err();
        EXPECT_NE(game.err().find("will not be kept"), std::string::npos) << game.err();

        std::stringstream after;
        after << std::ifstream(dir / "prefs.sqlite3", std::ios::binary).rdbuf();
        EXPECT_EQ(after.str(), before.str()) << "the stored progress is left exactly as it was";
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
        EXPECT_EQ(names, std::vector<std::string>{"prefs.sqlite3"})
            << "nothing was moved aside or made in the folder";
    }
}

TEST(WholeProgramStore, DataFolderThatCannotBeMadeIsSaidOnceAndPlayGoesOn) {
    Folder data;
    std::ofstream(data.path / "plain") << "a file where the folder should be";
    ScriptRun run = runScript("frames 1\nwait 1\ndump -\n", data.path / "plain" / "surati");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(countLines(run.err), 1u) << run.err;
    EXPECT_NE(run.err.find("memory"), std::string::npos) << run.err;
    ASSERT_EQ(run.snapshots.size(), 1u);
    EXPECT_EQ(run.snapshots[0]["prefs"]["Almaz"], 100);
}

}  // namespace
}  // namespace surati::testing

namespace surati::testing {
namespace {

// Found by the monkey: after a right answer, the menu and back make the
// unopened cells tappable again (the cover refresh ignores the answer); a cell
// tapped in the advance must not be stored as open in the next level.
TEST(WholeProgramCover, ACellTappedDuringTheAdvanceStaysClosedInTheNextLevel) {
    Folder data;
    Live game(data.path);
    ASSERT_TRUE(game.run("frames 1"));
    ASSERT_TRUE(game.run("click Play"));
    ASSERT_TRUE(game.run("wait 0.5"));
    const json dealt = game.dump();
    for (int t : dealt["game"]["tar"]) ASSERT_TRUE(game.run("tap SymbolObj" + std::to_string(t)));
    ASSERT_TRUE(game.dump()["game"]["win"]);
    ASSERT_TRUE(game.run("back"));
    ASSERT_TRUE(game.run("wait 0.5"));
    ASSERT_TRUE(game.run("click Play"));
    ASSERT_TRUE(game.run("wait 0.5"));
    ASSERT_TRUE(game.run("click NextTeam"));
    ASSERT_TRUE(game.run("wait 0.3"));
    ASSERT_TRUE(game.run("tap Kletka12"));
    ASSERT_TRUE(game.run("wait 1"));
    const json snap = game.dump();
    EXPECT_FALSE(snap["game"]["win"]) << "the next level is on";
    EXPECT_EQ(snap["prefs"]["NumberQ"], 1);
    EXPECT_FALSE(snap["prefs"].contains("Kletka12"));
    EXPECT_EQ(snap["prefs"]["ClickVandak"], 5);
    EXPECT_TRUE((*object(snap, "Kletka12"))["hit"]["enabled"]);
    EXPECT_EQ(game.finish(), 0);
}

}  // namespace
}  // namespace surati::testing
