// The least a headless program with a store does: open (creating) an SQLite
// store in the given folder the way the game opens its own, read what it
// holds, print one line and end. tools/quality startup compares the headless
// game with it.
#include <sqlite3.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    std::string folder = argc > 2 && std::string(argv[1]) == "--data-dir" ? argv[2] : ".";
    std::string file = folder + "/baseline.sqlite3";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        return 1;
    const char* setUp =
        "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
        "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;";
    if (sqlite3_exec(db, setUp, nullptr, nullptr, nullptr) != SQLITE_OK) return 1;
    int rows = 0;
    sqlite3_exec(
        db, "SELECT key, value FROM prefs",
        [](void* n, int, char**, char**) {
            ++*static_cast<int*>(n);
            return 0;
        },
        &rows, nullptr);
    std::printf("{\"keys\": %d}\n", rows);
    sqlite3_close(db);
    return 0;
}
