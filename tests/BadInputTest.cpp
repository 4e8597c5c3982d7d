// Bad input met cleanly, through the real program: stored values out of range
// or of the wrong type, damaged store files, missing pictures, malformed
// scripts. Each case has one outcome and loses nothing else. (The store's own
// handling of damaged, unreadable, foreign and future files is tested in
// SqlitePrefsTest; the window's missing font in FontsTest.)
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "LiveProgram.h"
#include "RunScript.h"
#include "platform/FrameList.h"

namespace surati::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Owns one temporary directory for one case: made when the object is built and removed with all
// its contents when the object goes out of scope, which also happens when a failed ASSERT returns
// early. A copy would remove the same directory a second time, so the helpers take it by const
// reference.
struct Folder {
    fs::path path = makeTempDir();
    ~Folder() { fs::remove_all(path); }
    // The path at which the program, given this directory as its data folder, keeps its database.
    // Cases plant or alter the file here before a run and read it back afterwards.
    fs::path store() const { return path / "prefs.sqlite3"; }
};

// A stored row as another tool might have left it.
struct Row {
    std::string key;
    // A function rather than a value, because each SQLite storage class has its own bind call.
    // That lets one list of rows mix integers, reals, text, nulls and blobs.
    std::function<void(sqlite3_stmt*)> bind;  // binds the value as parameter 2
};

// A store made by the game itself, then given these rows behind its back.
void storeRows(const Folder& data, const std::vector<Row>& rows) {
    // A run with an empty script makes the game create its own table, so the rows below land in a
    // store it recognises. The ASSERTs here return from this helper only; the caller goes on after
    // a failure.
    ASSERT_EQ(runScript("", data.path).status, 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(data.store().c_str(), &db), SQLITE_OK);
    for (const Row& r : rows) {
        sqlite3_stmt* s = nullptr;
        // REPLACE matters because the run above may already have saved some of these keys, and a
        // plain INSERT would then fail on the primary key.
        ASSERT_EQ(
            sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs VALUES (?1, ?2)", -1, &s, nullptr),
            SQLITE_OK);
        // The length of -1 reads the key up to its terminating zero, and SQLITE_TRANSIENT makes
        // SQLite take its own copy. The value has to be bound as well before the step, since an
        // unbound parameter counts as NULL.
        sqlite3_bind_text(s, 1, r.key.c_str(), -1, SQLITE_TRANSIENT);
        r.bind(s);
        EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
        // Every statement is finalized before the connection closes; sqlite3_close refuses with
        // SQLITE_BUSY while one is still open.
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
}

// Takes a long long and binds 64 bits, so a case can store a number that no int holds, such as 1LL
// << 40.
Row num(std::string key, long long v) {
    return {std::move(key), [v](sqlite3_stmt* s) { sqlite3_bind_int64(s, 2, v); }};
}
// The length is passed explicitly and SQLite does not check the encoding, so bytes that are not
// UTF-8, such as "\xc3(", reach the store unchanged. An empty string is stored as empty text, not
// as NULL, because data() is never a null pointer.
Row text(std::string key, std::string v) {
    return {std::move(key), [v](sqlite3_stmt* s) {
                sqlite3_bind_text(s, 2, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
            }};
}
// Binds through the double call, so a whole number such as 4.0 is handed over as a real and not as
// an integer. That difference is what the "whole real" cases are about.
Row real(std::string key, double v) {
    return {std::move(key), [v](sqlite3_stmt* s) { sqlite3_bind_double(s, 2, v); }};
}
// The row exists and its value is NULL, which is not the same as having no row for the key.
Row null(std::string key) {
    return {std::move(key), [](sqlite3_stmt* s) { sqlite3_bind_null(s, 2); }};
}
// A one-byte blob. SQLITE_STATIC is enough here because the literal outlives the statement, so
// SQLite needs no copy.
Row blob(std::string key) {
    return {std::move(key),
            [](sqlite3_stmt* s) { sqlite3_bind_blob(s, 2, "\x04", 1, SQLITE_STATIC); }};
}

// The keys in the table of set-aside values, in order.
std::vector<std::string> setAsideKeys(const Folder& data) {
    // Stays empty if the store cannot be opened or has no such table, since the result of the
    // query is not checked. An empty answer therefore means that no set-aside key could be read.
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    // Read-only, so that looking cannot create a missing file or change the store between two runs
    // of the program.
    if (sqlite3_open_v2(data.store().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // SQLite calls the lambda once for each row. It captures nothing, as a C function pointer
        // requires, so the vector travels through the void pointer given after it.
        sqlite3_exec(
            db, "SELECT key FROM set_aside ORDER BY rowid",
            [](void* p, int, char** v, char**) {
                // A NULL column arrives as a null pointer, from which no std::string may be built;
                // it is recorded as an empty key instead.
                static_cast<std::vector<std::string>*>(p)->push_back(v[0] ? v[0] : "");
                // Any value but zero would make sqlite3_exec stop after this row.
                return 0;
            },
            &out, nullptr);
    }
    // Runs after a failed open too: SQLite normally hands out a handle even then, and closing a
    // null one does nothing.
    sqlite3_close(db);
    return out;
}

std::string textOf(const json& snap, const std::string& name) {
    const json* o = object(snap, name);
    return o && o->contains("text") ? (*o)["text"]["text"].get<std::string>() : "<none>";
}

// Each case seeds a store, starts the program and compares the snapshot's stored values, labels
// and game state with the table, then starts it again to see that the result is stable. Numbers
// out of range are mostly pulled to the nearest usable one (level 415 becomes 414, balance -5
// becomes 0), whole reals count as integers, and what cannot be used is set aside or dropped.
TEST(BadInput, StoredValuesOutOfRangeOrOfTheWrongType) {
    // JSON null marks a key that must not be in the store. No case expects a stored null, so the
    // two meanings cannot collide.
    const json absent = nullptr;
    // The label counts from one and the stored index from zero, so index 4 reads "Lv. 5". A 5 x 5
    // grid has cells 0 to 24, so Kletka30 is dropped at index 5, while at index 40 the 6 x 6 grid
    // has cells 0 to 35 and keeps it. An empty setAside also covers values that are corrected or
    // dropped without a word, such as an open cell stored as text.
    const struct Case {
        const char* name;
        std::vector<Row> rows;
        // Stored afterwards (null: absent); every other stored row is unchanged.
        std::vector<std::pair<std::string, json>> stored;
        std::string level;     // the level label
        std::string balance;   // ScoreText
        int openings;          // clickVandak
        const char* setAside;  // the key set aside, said in one line; "" for none
    } cases[] = {
        {"level one past the last",
         {num("NumberQ", 415)},
         {{"NumberQ", 414}},
         "Lv. 415",
         "0",
         5,
         ""},
        {"largest int level", {num("NumberQ", INT_MAX)}, {{"NumberQ", 414}}, "Lv. 415", "0", 5, ""},
        {"level as a whole real",
         {real("NumberQ", 4.0), num("Almaz", 108)},
         {{"NumberQ", 4}, {"Almaz", 108}},
         "Lv. 5",
         "108",
         5,
         ""},
        // A damaged level index: level 1, and the balance stays (the player is not new).
        {"negative level",
         {num("NumberQ", -5), num("Almaz", 108)},
         {{"NumberQ", absent}, {"Almaz", 108}},
         "Lv. 1",
         "108",
         5,
         "NumberQ"},
        {"level beyond int",
         {num("NumberQ", 1LL << 40), num("Almaz", 108)},
         {{"NumberQ", absent}, {"Almaz", 108}},
         "Lv. 1",
         "108",
         5,
         "NumberQ"},
        {"level as text",
         {text("NumberQ", "12"), num("Almaz", 108)},
         {{"NumberQ", absent}, {"Almaz", 108}},
         "Lv. 1",
         "108",
         5,
         "NumberQ"},
        // The level it falls back to starts clean: no cell open, 5 openings.
        {"level as text, with cells open",
         {text("NumberQ", "7"), num("Almaz", 500), num("ClickVandak", 3), num("Kletka2", 0),
          num("Kletka9", 0)},
         {{"NumberQ", absent},
          {"Almaz", 500},
          {"ClickVandak", 5},
          {"Kletka2", absent},
          {"Kletka9", absent}},
         "Lv. 1",
         "500",
         5,
         "NumberQ"},
        {"level as a real 4.5",
         {real("NumberQ", 4.5), num("Almaz", 108)},
         {{"NumberQ", absent}, {"Almaz", 108}},
         "Lv. 1",
         "108",
         5,
         "NumberQ"},
        {"level as a real 1e30",
         {real("NumberQ", 1e30), num("Almaz", 108)},
         {{"NumberQ", absent}, {"Almaz", 108}},
         "Lv. 1",
         "108",
         5,
         "NumberQ"},
        {"level null",
         {null("NumberQ"), num("Almaz", 108)},
         {{"NumberQ", absent}, {"Almaz", 108}},
         "Lv. 1",
         "108",
         5,
         "NumberQ"},
        {"level as a blob",
         {blob("NumberQ"), num("Almaz", 108)},
         {{"NumberQ", absent}, {"Almaz", 108}},
         "Lv. 1",
         "108",
         5,
         "NumberQ"},
        // Text that is no UTF-8 is damaged as a blob would be.
        {"level as text that is no UTF-8",
         {text("NumberQ", "\xc3("), num("Almaz", 108)},
         {{"NumberQ", absent}, {"Almaz", 108}},
         "Lv. 1",
         "108",
         5,
         "NumberQ"},
        {"a value that is no UTF-8",
         {num("NumberQ", 5), text("Note", "\xc3(")},
         {{"Note", absent}},
         "Lv. 6",
         "0",
         5,
         ""},
        {"a key that is no UTF-8",
         {num("NumberQ", 5), text("\xff", "x")},
         {{"\xff", absent}},
         "Lv. 6",
         "0",
         5,
         ""},
        {"negative balance",
         {num("NumberQ", 5), num("Almaz", -5)},
         {{"Almaz", 0}},
         "Lv. 6",
         "0",
         5,
         ""},
        {"largest int balance",
         {num("NumberQ", 5), num("Almaz", INT_MAX)},
         {{"Almaz", INT_MAX}},
         "Lv. 6",
         "2147483647",
         5,
         ""},
        {"balance as a whole real",
         {num("NumberQ", 5), real("Almaz", 108.0)},
         {{"Almaz", 108}},
         "Lv. 6",
         "108",
         5,
         ""},
        {"balance as text",
         {num("NumberQ", 5), text("Almaz", "lots")},
         {{"Almaz", absent}},
         "Lv. 6",
         "0",
         5,
         "Almaz"},
        {"balance as a real 1.5",
         {num("NumberQ", 5), real("Almaz", 1.5)},
         {{"Almaz", absent}},
         "Lv. 6",
         "0",
         5,
         "Almaz"},
        {"smallest int balance",
         {num("NumberQ", 5), num("Almaz", INT_MIN)},
         {{"Almaz", absent}},
         "Lv. 6",
         "0",
         5,
         "Almaz"},
        {"negative openings",
         {num("NumberQ", 5), num("ClickVandak", -3)},
         {{"ClickVandak", 0}},
         "Lv. 6",
         "0",
         0,
         ""},
        {"huge openings",
         {num("NumberQ", 5), num("ClickVandak", INT_MAX)},
         {{"ClickVandak", INT_MAX}},
         "Lv. 6",
         "0",
         INT_MAX,
         ""},
        {"openings as a whole real",
         {num("NumberQ", 5), real("ClickVandak", 3.0)},
         {{"ClickVandak", 3}},
         "Lv. 6",
         "0",
         3,
         ""},
        {"openings as text",
         {num("NumberQ", 5), text("ClickVandak", "x")},
         {{"ClickVandak", 5}},
         "Lv. 6",
         "0",
         5,
         "ClickVandak"},
        {"open cell holding another value",
         {num("NumberQ", 5), num("Kletka3", 7)},
         {{"Kletka3", 0}},
         "Lv. 6",
         "0",
         5,
         ""},
        {"open cell as text",
         {num("NumberQ", 5), text("Kletka4", "open")},
         {{"Kletka4", 0}},
         "Lv. 6",
         "0",
         5,
         ""},
        {"open cell beyond a 5 x 5 grid",
         {num("NumberQ", 5), num("Kletka30", 0)},
         {{"Kletka30", absent}},
         "Lv. 6",
         "0",
         5,
         ""},
        {"open cell of a 6 x 6 grid",
         {num("NumberQ", 40), num("Kletka30", 0)},
         {{"Kletka30", 0}},
         "Lv. 41",
         "0",
         5,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder data;
        // A copy, because the table is const and the witness rows are added to every case.
        std::vector<Row> rows = c.rows;
        rows.push_back(num("Rating", 1));  // a witness: nothing else is touched
        rows.push_back(text("Music", "No"));
        storeRows(data, rows);
        // The folder outlives both runs, so the second start below reads what this one left
        // behind. "dump -" puts the snapshot on standard output, from which the run's snapshots
        // are parsed.
        ScriptRun run = runScript("frames 3\ndump -\n", data.path);
        ASSERT_EQ(run.status, 0) << run.err;
        // Looks at the first character: an empty string ends there at once and means that nothing
        // may be reported or set aside.
        if (*c.setAside) {
            // Counting line ends proves that there is exactly one message; the search after it
            // proves that the message names the right key.
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_NE(run.err.find(std::string(c.setAside) + " held a value the game cannot use"),
                      std::string::npos)
                << run.err;
            EXPECT_EQ(setAsideKeys(data), std::vector<std::string>{c.setAside})
                << "the damaged value is kept, readable";
        } else {
            EXPECT_EQ(run.err, "");
            EXPECT_TRUE(setAsideKeys(data).empty());
        }
        ASSERT_EQ(run.snapshots.size(), 1u);
        const json& snap = run.snapshots[0];
        const json& prefs = snap["prefs"];
        for (const auto& [key, value] : c.stored) {
            if (value.is_null())
                EXPECT_FALSE(prefs.contains(key)) << key << " = " << prefs.value(key, json());
            else
                EXPECT_EQ(prefs.value(key, json()), value) << key;
        }
        EXPECT_EQ(prefs["Rating"], 1);
        EXPECT_EQ(prefs["Music"], "No");
        EXPECT_EQ(textOf(snap, "NumberQ"), c.level);
        EXPECT_EQ(textOf(snap, "ScoreText"), c.balance);
        EXPECT_EQ(snap["game"]["clickVandak"], c.openings);
        // The number on screen must agree with the one in the game's state, which was checked just
        // before. This catches a label that was filled in before the stored value was corrected.
        EXPECT_EQ(textOf(snap, "VandakBaceluqanakyText"), std::to_string(c.openings));
        // 36 covers the largest grid in the table, 6 x 6. A stored Kletka key marks an open cell,
        // so only the cells with a key are looked at; on a 5 x 5 grid, indices 25 and up must have
        // none.
        for (int i = 0; i < 36; ++i) {
            const std::string key = "Kletka" + std::to_string(i);
            if (!prefs.contains(key)) continue;
            const json* cell = object(snap, key);
            // A stored key with no matching cell on screen ends the test here, before the pointer
            // is used.
            ASSERT_TRUE(cell);
            EXPECT_EQ((*cell)["image"]["alpha"], 0) << key << " is open: transparent";
            EXPECT_FALSE((*cell)["hit"]["enabled"]) << key << " is open: untappable";
        }
        // What this start made of the store holds on the next: a damaged level
        // index is never a first run, on any start.
        ScriptRun again = runScript("frames 3\ndump -\n", data.path);
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(again.err, "") << "said once, on the first start";
        ASSERT_EQ(again.snapshots.size(), 1u);
        // The whole set of stored values is compared, not just the keys listed in the case, so a
        // key that appears, vanishes or changes on the second start is caught even if the table
        // never mentions it.
        EXPECT_EQ(again.snapshots[0]["prefs"], prefs) << "the second start changed the store";
        EXPECT_EQ(textOf(again.snapshots[0], "NumberQ"), c.level);
        EXPECT_EQ(textOf(again.snapshots[0], "ScoreText"), c.balance);
    }
}

// Only "No" turns the sound off; anything else the game finds means on and is
// written back as "Yes".
// Any other value is set aside, said in one line, and sound is on.
TEST(BadInput, SoundSettingOfAnyOtherValueMeansOn) {
    // The comparison is exact: "no" in lower case is not "No", so it is set aside, replaced by
    // "Yes", and the click is heard. In the text of five bytes, \xff makes the value invalid
    // UTF-8.
    const struct {
        const char* name;
        // nullopt adds no row at all, which leaves the store as the game itself made it.
        std::optional<Row> row;
        std::string stored;
        bool clicks;
        // Defaults to false, so the rows of cases that keep their value can leave it out.
        bool setAside = false;
    } cases[] = {
        {"absent", std::nullopt, "Yes", true},
        {"empty", text("Music", ""), "Yes", true},
        {"lower case", text("Music", "no"), "Yes", true, true},
        {"garbage", text("Music", std::string("\x01\xff zz", 5)), "Yes", true, true},
        {"an int", num("Music", 0), "Yes", true, true},
        {"a real", real("Music", 2.5), "Yes", true, true},
        {"off", text("Music", "No"), "No", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder data;
        storeRows(data, c.row ? std::vector<Row>{*c.row} : std::vector<Row>{});
        // The first snapshot shows the setting as the start left it, the second what sounded once
        // Play was clicked.
        ScriptRun run = runScript("frames 2\ndump -\nclick Play\ndump -\n", data.path);
        ASSERT_EQ(run.status, 0) << run.err;
        if (c.setAside) {
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_NE(run.err.find("Music held a value the game cannot use"), std::string::npos)
                << run.err;
            EXPECT_EQ(setAsideKeys(data), std::vector<std::string>{"Music"});
        } else {
            EXPECT_EQ(run.err, "");
        }
        ASSERT_EQ(run.snapshots.size(), 2u);
        EXPECT_EQ(run.snapshots[0]["prefs"]["Music"], c.stored);
        const json& sounds = run.snapshots[1]["sounds"];
        // Compares presence with the expected flag, so one line checks both directions: the click
        // has to be heard with sound on and has to be missing with sound off.
        EXPECT_EQ(std::find(sounds.begin(), sounds.end(), "Click") != sounds.end(), c.clicks)
            << sounds.dump();
    }
}

// A balance at the largest int does not wrap when a level pays its prize.
TEST(BadInput, LargestBalanceStaysPutThroughAPaidLevel) {
    // Declared before the game and so destroyed after it: the directory is not removed until the
    // game object is gone.
    Folder data;
    storeRows(data, {num("NumberQ", 5), num("Almaz", INT_MAX)});
    // Live keeps the program running between commands. That is needed here because the tiles to
    // tap are only known from a dump taken halfway through.
    Live game(data.path);
    ASSERT_TRUE(game.run("frames 1"));
    ASSERT_TRUE(game.run("click Play"));
    ASSERT_TRUE(game.run("wait 0.5"));
    const json snap = game.dump();
    // Entry j of "tar" is the tile that holds letter j of the answer. Tapping the tiles in that
    // order fills the slots from left to right and spells the word.
    for (int t : snap["game"]["tar"]) ASSERT_TRUE(game.run("tap SymbolObj" + std::to_string(t)));
    ASSERT_TRUE(game.run("wait 0.5"));
    // Checked before moving on, since without a win no prize is due and the balance checks below
    // would prove nothing.
    ASSERT_TRUE(game.dump()["game"]["win"]) << "the word is spelled";
    ASSERT_TRUE(game.run("click NextTeam"));
    ASSERT_TRUE(game.run("wait 1.5"));
    const json after = game.dump();
    // The index moving from 5 to 6 shows that the level really was completed, so the unchanged
    // balance below is not just the result of nothing having happened.
    EXPECT_EQ(after["prefs"]["NumberQ"], 6);
    // Any prize added to INT_MAX as an int would overflow; the balance has to stop at the limit
    // and not turn negative.
    EXPECT_EQ(after["prefs"]["Almaz"], INT_MAX);
    EXPECT_EQ(textOf(after, "ScoreText"), "2147483647");
    EXPECT_EQ(game.finish(), 0);
}

// An SQLite file made by another program, with these statements.
void foreignStore(const Folder& data, const char* sql) {
    // Opening creates the file. The game has not run in this folder yet, so the database holds
    // just what the given statements put there.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(data.store().c_str(), &db), SQLITE_OK);
    // sqlite3_exec runs all statements in the string, split at the semicolons. The error text
    // belongs to the connection, so it is read before the close.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Each case plants something at the store's path and starts the program twice. The first start has
// to move the planted thing aside, or report an empty file, and begin a new game; the second has
// to find a good store and say nothing.
TEST(BadInput, DamagedStoreFileIsSetAsideWholeAndANewGameStarts) {
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::string noise(4096, '\0');
    for (char& ch : noise) ch = static_cast<char>(rng());
    const struct {
        const char* name;
        // Called with a fresh folder before the program starts. Some cases begin with storeRows
        // and then spoil a real store; others never let the game run first.
        std::function<void(const Folder&)> make;
        bool setAside;  // else the file was usable or empty
        // What the message must contain besides "moved it to", which is checked separately. The
        // default merely repeats that check; the foreign databases ask for the reason as well.
        const char* said = "moved it to";
    } cases[] = {
        {"empty file", [](const Folder& d) { std::ofstream(d.store()); }, false, "was empty"},
        {"random bytes", [&](const Folder& d) { std::ofstream(d.store()) << noise; }, true},
        {"truncated",
         [](const Folder& d) {
             storeRows(d, {num("NumberQ", 7)});
             // SQLite's header takes the first 100 bytes, so it survives the cut and the file
             // still looks like a database, but its pages are no longer complete.
             fs::resize_file(d.store(), 1000);
         },
         true},
        {"a folder in its place", [](const Folder& d) { fs::create_directory(d.store()); }, true},
        {"from a newer version",
         [](const Folder& d) {
             storeRows(d, {num("NumberQ", 7)});
             sqlite3* db = nullptr;
             sqlite3_open(d.store().c_str(), &db);
             // Apart from this number the store is a valid one with a saved level, so the version
             // alone must make the program refuse it.
             sqlite3_exec(db, "PRAGMA user_version = 9", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         true},
        // Not this game's store, however like it: never taken over.
        {"another program's database",
         [](const Folder& d) {
             foreignStore(d, "CREATE TABLE notes (x); INSERT INTO notes VALUES (1)");
         },
         true, "is not this game's store"},
        {"another program's table named prefs, of our columns",
         [](const Folder& d) {
             // The rows use this game's own keys. Had they been read, the level would show as "Lv.
             // 6" and the balance as 7, so the "Lv. 1" and 100 expected below prove that they were
             // not.
             foreignStore(d,
                          "CREATE TABLE prefs (key TEXT PRIMARY KEY, value);"
                          "INSERT INTO prefs VALUES ('NumberQ', 5), ('Almaz', 7)");
         },
         true, "is not this game's store"},
        {"a table prefs keyed by an integer",
         [](const Folder& d) {
             // Here the version number and the column names match, and the type of the key column
             // is what differs.
             foreignStore(d,
                          "CREATE TABLE prefs (key INTEGER PRIMARY KEY, value);"
                          "PRAGMA user_version = 1");
         },
         true, "is not this game's store"},
        {"our table beside another program's",
         [](const Folder& d) {
             // The table and the version are the ones the game uses; the second table alone marks
             // the file as someone else's.
             foreignStore(d,
                          "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
                          "CREATE TABLE theirs (x); PRAGMA user_version = 1");
         },
         true, "is not this game's store"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder data;
        c.make(data);
        std::string before;
        // Bytes are kept for regular files only. For the folder case "before" stays empty, and the
        // byte comparison further down is skipped.
        if (fs::is_regular_file(data.store())) {
            std::stringstream s;
            s << std::ifstream(data.store(), std::ios::binary).rdbuf();
            before = s.str();
        }
        ScriptRun run = runScript("frames 3\ndump -\n", data.path);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(run.snapshots.size(), 1u);
        EXPECT_EQ(run.snapshots[0]["prefs"]["Almaz"], 100) << "a new game";
        EXPECT_EQ(textOf(run.snapshots[0], "NumberQ"), "Lv. 1");
        // Matches the entry's whole name: the store's name, eight digits, six digits and an
        // optional numbered suffix. Being static, it is compiled once for all cases.
        static const std::regex dated(R"(prefs\.sqlite3\.broken-\d{8}-\d{6}(-\d+)?)");
        std::vector<fs::path> aside;
        for (const auto& e : fs::directory_iterator(data.path))
            if (std::regex_match(e.path().filename().string(), dated)) aside.push_back(e.path());
        if (c.setAside) {
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_NE(run.err.find("moved it to"), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
            // Exactly one entry: a second would mean that the same start had set something aside
            // twice.
            ASSERT_EQ(aside.size(), 1u);
            if (!before.empty()) {
                std::stringstream s;
                // The dated entry is itself a folder, and the old store lies in it under its usual
                // name.
                s << std::ifstream(aside[0] / "prefs.sqlite3", std::ios::binary).rdbuf();
                EXPECT_EQ(s.str(), before) << "set aside byte for byte";
            }
        } else {
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
            EXPECT_TRUE(aside.empty());
        }
        // The new store is whole, keeps what the new game saved and nothing else.
        const ScriptRun again = runScript("dump -\n", data.path);
        EXPECT_EQ(again.err, "");
        const json stored = again.snapshots.at(0)["prefs"];
        EXPECT_EQ(stored["Almaz"], 100);
        // A new game has stored no level yet. A level carried over from the planted file, such as
        // the 5 or 7 of the cases above, would show up here.
        EXPECT_FALSE(stored.contains("NumberQ")) << stored;
    }
}

TEST(BadInput, MissingPicturesLeaveGapsAndPlayGoesOn) {
    Folder data;
    // An empty folder given as the assets folder, so no picture file can be found in it.
    Folder noPictures;
    ScriptRun run = runScript("frames 1\nclick Play\nwait 0.5\ndump -\n", data.path,
                              "--assets '" + noPictures.path.string() + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.snapshots.size(), 1u);
    const json& snap = run.snapshots[0];
    const json* picture = object(snap, "Nkary");
    ASSERT_TRUE(picture);
    // The object and its image part are still in the scene; only the picture is null.
    EXPECT_TRUE((*picture)["image"]["picture"].is_null());
    EXPECT_EQ(textOf(snap, "NumberQ"), "Lv. 1");
    // The first level's word has eight letters, and each needs a tile, so eight entries show that
    // the deal was complete.
    EXPECT_EQ(snap["game"]["tar"].size(), 8u) << "the level is dealt as usual";
}

// A malformed line stops the run with its number; what the lines before it
// completed is stored.
TEST(BadInput, MalformedScriptLinesStopCleanlyAndKeepWhatCameBefore) {
    const struct {
        const char* line;
        const char* says;
    } cases[] = {
        {"jump 3", "unknown command 'jump'"},
        {"frames", "frames takes a count from 0 to 216000"},
        {"frames -1", "frames takes a count from 0 to 216000"},
        {"frames 1e3", "frames takes a count from 0 to 216000"},
        {"frames 216001", "frames takes a count from 0 to 216000"},
        {"frames 1000000000000000000", "frames takes a count from 0 to 216000"},
        {"frames 99999999999999999999", "frames takes a count from 0 to 216000"},
        {"wait nan", "wait takes seconds from 0 to 3600"},
        {"wait -2", "wait takes seconds from 0 to 3600"},
        {"wait 3600.5", "wait takes seconds from 0 to 3600"},
        {"wait 1e308", "wait takes seconds from 0 to 3600"},
        {"tap 1 2 3", "tap takes NAME or X Y"},
        {"tap inf 0", "tap takes NAME or X Y"},
        {"tap NoSuchThing", "no object named 'NoSuchThing'"},
        {"tap \x1b]0;owned\x07\x1b[2J", "no object named '\\x1b]0;owned\\x07\\x1b[2J'"},
        {"tap ბროწეული's", "no object named 'ბროწეული\\'s'"},
        // The 8-bit CSI (U+009B), another C1 control, and bytes that are no UTF-8.
        {"tap \xc2\x9b"
         "2J\xc2\x85",
         "no object named '\\u009b2J\\u0085'"},
        {"tap a\xff"
         "b\xc3(\xe1\x83",
         "no object named 'a\\xffb\\xc3(\\xe1\\x83'"},
        {"tap \xed\xa0\x80\xc0\xaf", "no object named '\\xed\\xa0\\x80\\xc0\\xaf'"},
        {"click NoSuchOperation", "no shown button is bound to 'NoSuchOperation'"},
        {"back now", "back takes nothing"},
        {"dump", "dump takes a file or -"},
        {"dump /no/such/folder/x.json",
         "cannot write '/no/such/folder/x.json': No such file or directory"},
        {"dump /dev/full", "cannot write '/dev/full': No space left on device"},
        {"quit now", "quit takes nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Folder data;
        const std::string script =
            std::string("frames 1\nclick Play\nwait 0.5\ntap Kletka7\n") + c.line + "\ndump -\n";
        ScriptRun run = runScript(script, data.path);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, std::string("script line 5: ") + c.says + "\n");
        EXPECT_TRUE(run.snapshots.empty()) << "nothing after the bad line runs";
        // A fresh start in the same folder reads what the stopped run had stored. at(0) throws if
        // there is no snapshot.
        const json stored = runScript("dump -\n", data.path).snapshots.at(0)["prefs"];
        // The default of -1 tells a missing key from 0, the value of an open cell.
        EXPECT_EQ(stored.value("Kletka7", -1), 0) << "the cell opened before the bad line";
        // A level starts with 5 openings, and the tap on Kletka7 used one.
        EXPECT_EQ(stored.value("ClickVandak", -1), 4);
    }
}

// What the shell runs, with the program's words in it as $SURATI.
ScriptRun shell(const std::string& command, const Folder& data) {
    // Kept apart from the data folder, so that whatever is found here besides the two captured
    // streams was written by the command under test.
    const fs::path dir = makeTempDir();
    // The command goes between single quotes, so it must contain none itself; its $SURATI, $DATA
    // and $OUT are expanded by the inner sh. The redirections at the end hold for that whole
    // shell, and a command may still redirect its own output elsewhere, to /dev/full for instance.
    const std::string line = "SURATI='" + std::string(SURATI_BINARY) + "' DATA='" +
                             data.path.string() + "' OUT='" + dir.string() + "' sh -c '" + command +
                             "' > '" + (dir / "stdout").string() + "' 2> '" +
                             (dir / "stderr").string() + "'";
    ScriptRun run;
    const int raw = std::system(line.c_str());
    // A shell that did not exit normally gives -1, which no case expects. Otherwise this is the
    // status of the last command, and in a pipeline such as "echo ... | $SURATI" that is the
    // program.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::stringstream err;
    err << std::ifstream(dir / "stderr").rdbuf();
    run.err = err.str();
    // What the command left in its folder, one name a line.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename() != "stdout" && e.path().filename() != "stderr")
            run.snapshots.push_back(e.path().filename().string());
    fs::remove_all(dir);
    return run;
}

// Nothing that fails is reported as success: each case ends with one line and
// exit status 2, and leaves no partial file under the name it was to write.
TEST(BadInput, FailuresOfOptionsScriptsAndOutputEndWithOneLineAndStatusTwo) {
    // Names no script, so each case adds its own --script; the next string differs in reading the
    // script from standard input.
    const std::string run = "\"$SURATI\" --headless --data-dir \"$DATA\"";
    const std::string big = "\"$SURATI\" --headless --data-dir \"$DATA\" --script -";
    // The shell's file-size limit (64 KB) stands for a full disk: the store
    // fits under it, a snapshot or a screenshot does not.
    const std::string small = "trap \"\" XFSZ; ulimit -f 128; ";
    // The limit of 128 blocks of 512 bytes makes 65536 bytes. Passing it normally raises SIGXFSZ,
    // which kills the process; the trap ignores that signal, the program inherits this, and the
    // write fails with an error it can report.
    const struct {
        const char* name;
        std::string command;
        const char* says;
    } cases[] = {
        {"a negative seed", run + " --seed -1 --script /dev/null",
         "--seed: '-1' is not a whole number"},
        {"a seed of 2^64", run + " --seed 18446744073709551616 --script /dev/null",
         "is not a whole number"},
        {"an empty seed", run + " --seed \"\" --script /dev/null",
         "--seed: '' is not a whole number"},
        {"an empty data folder", "\"$SURATI\" --headless --data-dir \"\" --script /dev/null",
         "--data-dir: must not be empty"},
        {"a latency below a double", run + " --ads-latency 1e-400 --script /dev/null",
         "'1e-400' is out of the range"},
        {"a script in a folder's place", run + " --script \"$DATA\"", "cannot read the script"},
        // As an ordinary user: root reads any file.
        {"a script the player may not read",
         "echo \"frames 1\" > \"$DATA/s\"; chmod 000 \"$DATA/s\"; as=; [ \"$(id -u)\" = 0 ] && "
         "as=\"setpriv --reuid=nobody --regid=nogroup --clear-groups\"; $as " +
             run + " --script \"$DATA/s\"",
         "cannot read the script '"},
        {"no script name", run + " --script \"\"", "--script: must not be empty"},
        {"a closed standard input", big + " <&-", "cannot read the script standard input"},
        {"standard input a folder", big + " < \"$DATA\"", "it is a folder"},
        {"a script with no end of line", run + " --script /dev/zero",
         "script line 1: longer than 4096 bytes"},
        {"a snapshot to a full standard output", "echo \"dump -\" | " + big + " > /dev/full",
         "cannot write the snapshot to standard output"},
        {"a snapshot to a closed standard output", "echo \"dump -\" | " + big + " >&-",
         "cannot write the snapshot to standard output"},
        {"an acknowledgement to a full standard output",
         "echo \"frames 1\" | " + big + " --ack > /dev/full", "cannot write to standard output"},
        {"a snapshot file on a full disk",
         small + "printf \"frames 1\\ndump $OUT/snap.json\\n\" | " + big, "cannot write '"},
        {"a screenshot to a full device", "echo \"screenshot /dev/full\" | " + big,
         "cannot write '/dev/full': No space left on device"},
        {"a screenshot on a full disk",
         small + "printf \"frames 1\\nscreenshot $OUT/shot.png\\n\" | " + big, "cannot write '"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder data;
        const ScriptRun r = shell(c.command, data);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Here the snapshots hold file names, not JSON states. The message is built only when the
        // check fails, so front() is never called on an empty list.
        EXPECT_TRUE(r.snapshots.empty())
            << "left behind: " << r.snapshots.front().get<std::string>();
    }
}

// A standard output whose reader has gone (`dump - | true`) is a failed
// write like any other: one line and status 2, not a silent SIGPIPE. The
// reader is closed before the program starts, so the write always meets it.
TEST(BadInput, AStandardOutputWhoseReaderHasGoneEndsWithOneLineAndStatusTwo) {
    Folder data;
    const fs::path script = data.path / "script", err = data.path / "stderr";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the program is started.
    std::ofstream(script) << "frames 1\ndump -\n";
    int fds[2];
    // The reading end is closed before the fork, so neither process holds it and the very first
    // write meets a pipe with no reader.
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        // The child leaves by _exit, which skips the exit handlers and buffers inherited from the
        // test process. The codes 99 and 98 differ from the expected 2, so a failed setup cannot
        // pass for the program's own answer.
        if (!std::freopen(err.c_str(), "w", stderr)) ::_exit(99);
        const std::string dir = (data.path / "store").string();
        ::execl(SURATI_BINARY, SURATI_BINARY, "--headless", "--script", script.c_str(),
                "--data-dir", dir.c_str(), static_cast<char*>(nullptr));
        ::_exit(98);
    }
    ::close(fds[1]);
    int status = 0;
    // Waits for the child to end, so its error file is complete when it is read below.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    std::stringstream said;
    said << std::ifstream(err).rdbuf();
    // Checked first, because WEXITSTATUS means nothing for a process that a signal ended, which is
    // how an unhandled SIGPIPE would show.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(said.str(), "script line 2: cannot write the snapshot to standard output\n");
}

// An error line quotes a short, escaped excerpt of what it refuses.
TEST(BadInput, ErrorLinesQuoteAShortExcerptOfTheBadInput) {
    Folder data;
    // Long, yet below the limit of 4096 bytes a line: even "click " with the word makes 4006. The
    // refusal is therefore about the word and not about the length of the line.
    const std::string word(4000, 'x');
    for (const std::string& line : {word, "tap " + word, "click " + word}) {
        const ScriptRun r = runScript(line + "\n", data.path);
        EXPECT_EQ(r.status, 2);
        // The bound covers the whole message, line number and wording included, so no more than a
        // small part of the 4000 letters can be in it.
        EXPECT_LT(r.err.size(), 120u) << r.err;
        EXPECT_NE(r.err.find("xxx..."), std::string::npos) << r.err;
    }
}

// A window of any size, however absurd, shows the whole canvas inside it (or
// nothing) and sends no touch to a wrong place: the centre is the canvas's
// centre, the corners are on the canvas's edge or in the bars.
TEST(BadInput, AbsurdWindowSizesKeepTheCanvasInsideAndTouchesWhereTheyBelong) {
    const struct {
        float w, h;
    } sizes[] = {{0, 0},      {0, 960},    {540, 0}, {-20, 300},   {1, 1},
                 {1, 100000}, {100000, 1}, {3, 2},   {1e9f, 1e9f}, {7680, 4320}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
        const platform::Viewport v = platform::fitCanvas(size.w, size.h);
        // A division by a zero width or height would show up here as an infinity or NaN.
        for (float f : {v.x, v.y, v.w, v.h}) EXPECT_TRUE(std::isfinite(f));
        if (size.w <= 0 || size.h <= 0) {
            EXPECT_EQ(v.w, 0.f);
            EXPECT_FALSE(platform::onCanvas(
                platform::windowToCanvas(size.w, size.h, size.w, size.h, 0.f, 0.f)))
                << "a window with no area has no canvas to touch";
            continue;
        }
        EXPECT_GE(v.x, 0.f);
        EXPECT_GE(v.y, 0.f);
        // The tolerance is a factor, not a fixed amount: near 1e9 neighbouring floats lie 64
        // apart, so a fixed margin that suits small windows would mean nothing there.
        EXPECT_LE(v.x + v.w, size.w * 1.0001f);
        EXPECT_LE(v.y + v.h, size.h * 1.0001f);
        EXPECT_NEAR(v.w / v.h, 1080.f / 1920.f, 1e-3f) << "the canvas keeps its shape";
        const platform::Vec2 centre =
            platform::windowToCanvas(size.w, size.h, size.w, size.h, size.w / 2, size.h / 2);
        // In a 1 x 1 window the canvas is one pixel high, so that pixel spans 1920 units and the
        // centre cannot be placed more exactly. In large windows the tolerance stays at 1 unit.
        const float pixel = std::max(1.f, 1.f / v.scale());  // canvas units in one pixel
        EXPECT_NEAR(centre.x, 0.f, pixel);
        EXPECT_NEAR(centre.y, 0.f, pixel);
        const platform::Vec2 corner =
            platform::windowToCanvas(size.w, size.h, size.w, size.h, 0, 0);
        // The canvas runs from -540 to 540 across and up to 960 at the top, less one unit for
        // rounding. In a 7680 x 4320 window the scale is 2.25, so the left corner falls at -3840 /
        // 2.25, about -1707, well inside the side bar, while its height is exactly the top edge.
        EXPECT_LE(corner.x, -539.f);
        EXPECT_GE(corner.y, 959.f);
    }
}

}  // namespace
}  // namespace surati::testing
