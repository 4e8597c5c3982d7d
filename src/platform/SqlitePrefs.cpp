#include "platform/SqlitePrefs.h"

#include <sqlite3.h>

#include <climits>
#include <cstdio>
#include <ostream>

#include "platform/SqliteCodes.h"
#include "platform/Strings.h"

namespace platform {

using sqlite::errorOf;
using sqlite::isDamage;

namespace {

// Steps a kept statement once and leaves it ready for the next use.
int run(sqlite3_stmt* stmt, sqlite3* db, std::string& error) {
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) error = sqlite3_errmsg(db);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc;
}

// What a row holds that the game cannot use, for a message.
std::string describeValue(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER:
            return "integer " + std::to_string(sqlite3_column_int64(stmt, column));
        case SQLITE_FLOAT: {
            char buf[40];
            std::snprintf(buf, sizeof buf, "real %.17g", sqlite3_column_double(stmt, column));
            return buf;
        }
        case SQLITE_BLOB:
            return "blob of " + std::to_string(sqlite3_column_bytes(stmt, column)) + " bytes";
        case SQLITE_NULL:
            return "null";
        default: {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            const std::string_view text(
                t, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
            return (validUtf8(text) ? "text '" : "text that is no UTF-8 '") + excerpt(text, 20) +
                   "'";
        }
    }
}

}  // namespace

SqlitePrefs::Attempt SqlitePrefs::load() {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        // A table that is missing or has other columns is not ours to reuse.
        Attempt a{rc == SQLITE_ERROR || isDamage(rc) ? Verdict::Damaged : Verdict::Unusable,
                  "has no progress table this game can read (" + errorOf(db_, rc) + ")"};
        sqlite3_finalize(stmt);
        return a;
    }
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        if (!k) continue;
        std::string key(k, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
        // Text that is no UTF-8 cannot be shown or written out as JSON: such
        // a key or value reads as absent and stays in the file untouched.
        if (!validUtf8(key)) {
            damaged_[std::move(key)] = "a key that is no UTF-8";
            continue;
        }
        switch (sqlite3_column_type(stmt, 1)) {
            case SQLITE_INTEGER: {
                const sqlite3_int64 v = sqlite3_column_int64(stmt, 1);
                if (v >= INT_MIN && v <= INT_MAX) {
                    values_[std::move(key)] = static_cast<int>(v);
                    continue;
                }
                break;
            }
            case SQLITE_FLOAT: {
                // Another tool may have written a count as 4.0.
                const double v = sqlite3_column_double(stmt, 1);
                if (v >= INT_MIN && v <= INT_MAX && v == static_cast<double>(static_cast<int>(v))) {
                    values_[std::move(key)] = static_cast<int>(v);
                    continue;
                }
                break;
            }
            case SQLITE_TEXT: {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
                std::string text(t, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 1)));
                if (!validUtf8(text)) break;
                values_[std::move(key)] = std::move(text);
                continue;
            }
            default:
                break;
        }
        damaged_[std::move(key)] = describeValue(stmt, 1);
    }
    Attempt a{Verdict::Ok, {}};
    if (rc != SQLITE_DONE) {
        a = describe(db_, rc);
        values_.clear();
        damaged_.clear();
    }
    sqlite3_finalize(stmt);
    if (a.verdict == Verdict::Ok) loadSetAsideKeys();
    return a;
}

// A store that never set anything aside has no such table.
void SqlitePrefs::loadSetAsideKeys() {
    setAsideKeys_.clear();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT DISTINCT key FROM set_aside", -1, &stmt, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            if (const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)))
                setAsideKeys_.emplace(k, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
        }
    }
    sqlite3_finalize(stmt);
}

SqlitePrefs::Attempt SqlitePrefs::prepareWrites() {
    const struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
        {&upsert_,
         "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
         "ON CONFLICT (key) DO UPDATE SET value = excluded.value"},
        {&erase_, "DELETE FROM prefs WHERE key = ?1"},
    };
    for (const auto& s : statements) {
        const int rc =
            sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
        if (rc != SQLITE_OK) {
            return {rc == SQLITE_ERROR || isDamage(rc) ? Verdict::Damaged : Verdict::Unusable,
                    "has a progress table of another shape (" + errorOf(db_, rc) + ")"};
        }
    }
    // In place of SQLite's own fold every thousand pages, which would land in
    // the commit of whichever step crossed the line.
    sqlite3_wal_hook(db_, &SqlitePrefs::walCommitted, this);
    return {Verdict::Ok, {}};
}

void SqlitePrefs::detach() {
    for (sqlite3_stmt** s : {&begin_, &commit_, &rollback_, &upsert_, &erase_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    sqlite3_close(db_);
    db_ = nullptr;
}

SqlitePrefs::~SqlitePrefs() {
    depth_ = 0;
    flush();
    // Closing the last connection folds the log into the main file.
    detach();
    if (folderLock_ >= 0) ::close(folderLock_);
}

std::string SqlitePrefs::damaged(std::string_view key) const {
    auto it = damaged_.find(key);
    return it == damaged_.end() ? std::string{} : it->second;
}

// The unchanged case of each setter returns before anything else: the game
// rewrites some keys every frame.
void SqlitePrefs::setInt(std::string_view key, int value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (const int* v = std::get_if<int>(&it->second); v && *v == value) return;
        it->second = value;
    } else {
        it = values_.emplace(std::string(key), value).first;
    }
    record(it->first, it->second);
}

void SqlitePrefs::setString(std::string_view key, std::string_view value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (const std::string* v = std::get_if<std::string>(&it->second); v && *v == value) return;
        it->second = std::string(value);
    } else {
        it = values_.emplace(std::string(key), std::string(value)).first;
    }
    record(it->first, it->second);
}

void SqlitePrefs::remove(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    const std::string owned = it->first;
    values_.erase(it);
    record(owned, std::nullopt);
}

void SqlitePrefs::record(std::string_view key, std::optional<PrefValue> value) {
    // A write replaces whatever damaged row the key had.
    if (auto d = damaged_.find(key); d != damaged_.end()) damaged_.erase(d);
    if (!db_) return;
    auto it = pending_.find(key);
    if (it != pending_.end()) {
        it->second = std::move(value);
    } else {
        pending_.emplace(std::string(key), std::move(value));
    }
    if (depth_ == 0) {
        flush();
    } else {
        stepChanged_ = true;
    }
}

// A step that changed nothing commits nothing, also while earlier changes
// wait for a disk that refused them: they go with the next change.
void SqlitePrefs::endStep() {
    if (depth_ == 0) return;  // an endStep() without its beginStep()
    if (--depth_ > 0) return;
    if (stepChanged_) flush();
    stepChanged_ = false;
}

void SqlitePrefs::setAside(std::string_view key) {
    std::string what = damaged(key);
    if (auto v = values_.find(key); v != values_.end()) {
        if (const int* i = std::get_if<int>(&v->second)) {
            what = "integer " + std::to_string(*i);
        } else {
            what = "text '" + excerpt(std::get<std::string>(v->second), 20) + "'";
        }
        values_.erase(v);
    }
    if (what.empty()) return;
    const std::string name = excerpt(key);
    setAsideKeys_.emplace(key);
    if (db_) {
        asidePending_.emplace_back(key);
        say("prefs: " + name + " held a value the game cannot use (" + what +
            "); kept it in the table set_aside of " + file_.string());
    } else {
        say("prefs: " + name + " held a value the game cannot use (" + what + "); ignoring it");
    }
    record(key, std::nullopt);
}

void SqlitePrefs::checkpoint() {
    checkpointWanted_ = true;
}

namespace {
// The log is folded at rest once it holds this many pages (4 MB) even unasked,
// and inside a step only past four times that: a game that never rests.
constexpr int kFoldAtRestFrames = 1024;
constexpr int kFoldInStepFrames = 4 * kFoldAtRestFrames;
}  // namespace

int SqlitePrefs::walCommitted(void* self, sqlite3*, const char*, int frames) {
    static_cast<SqlitePrefs*>(self)->walFrames_ = frames;
    return SQLITE_OK;
}

bool SqlitePrefs::restWanted() const {
    return db_ && depth_ == 0 && pending_.empty() &&
           (checkpointWanted_ || walFrames_ >= kFoldAtRestFrames);
}

// A refused write's pending changes stay where they are: they go, and the
// fold after them, with the next change.
void SqlitePrefs::rest() {
    if (!restWanted()) return;
    foldLog();
    // The commit after a fold starts the log over, which costs it a second
    // sync (of the log's new header): paid here instead, by rewriting the
    // file's version as it stands, so the next step syncs once.
    if (walFrames_ != 0) return;
    sqlite3_stmt* read = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &read, nullptr) == SQLITE_OK &&
        sqlite3_step(read) == SQLITE_ROW) {
        const std::string again =
            "PRAGMA user_version = " + std::to_string(sqlite3_column_int(read, 0));
        sqlite3_finalize(read);
        read = nullptr;
        sqlite3_exec(db_, again.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(read);
}

// Passive: only this program writes the file (it holds the folder's lock), so
// nothing can keep the fold from completing.
void SqlitePrefs::foldLog() {
    checkpointWanted_ = false;
    if (!db_) return;
    int logged = 0, folded = 0;
    if (sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_PASSIVE, &logged, &folded) ==
            SQLITE_OK &&
        folded == logged)
        walFrames_ = 0;
}

// Writes every pending change in one transaction; on failure they all stay
// pending for the next attempt and the file keeps its last committed state.
void SqlitePrefs::flush() {
    if (!db_) return;
    if (pending_.empty()) return;
    std::string error;
    try {
        error = writeFault_ && writeFault_() ? "simulated write failure" : commitPending();
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (error.empty()) {
        pending_.clear();
        asidePending_.clear();
        if (walFrames_ >= kFoldInStepFrames) foldLog();
        if (faulted_) {
            faulted_ = false;
            say("prefs: saving to " + file_.string() + " works again; every pending change saved");
        }
        return;
    }
    if (!faulted_) {
        faulted_ = true;
        say("prefs: cannot save progress to " + file_.string() + " (" + error +
            "); playing on from memory and retrying with the next change");
    }
}

std::string SqlitePrefs::commitPending() {
    std::string error;
    if (run(begin_, db_, error) != SQLITE_DONE) return error;
    if (!asidePending_.empty()) error = copyAside();
    for (const auto& [key, value] : pending_) {
        if (!error.empty()) break;
        sqlite3_stmt* stmt = value ? upsert_ : erase_;
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (value) {
            if (const int* i = std::get_if<int>(&*value)) {
                sqlite3_bind_int64(stmt, 2, *i);
            } else {
                const std::string& s = std::get<std::string>(*value);
                sqlite3_bind_text(stmt, 2, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
            }
        }
        if (run(stmt, db_, error) != SQLITE_DONE) break;
    }
    if (error.empty()) run(commit_, db_, error);
    if (!error.empty() && !sqlite3_get_autocommit(db_)) {
        std::string ignored;
        run(rollback_, db_, ignored);
    }
    return error;
}

// Inside the open transaction: the rows of the keys being set aside, as they
// are in the file, go to a table of their own, readable by any SQLite tool.
std::string SqlitePrefs::copyAside() {
    int rc = sqlite3_exec(db_,
                          "CREATE TABLE IF NOT EXISTS set_aside "
                          "(key TEXT NOT NULL, value, found TEXT NOT NULL)",
                          nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return sqlite3_errmsg(db_);
    sqlite3_stmt* copy = nullptr;
    rc = sqlite3_prepare_v2(db_,
                            "INSERT INTO set_aside (key, value, found) SELECT key, value, "
                            "strftime('%Y-%m-%d %H:%M:%S', 'now') FROM prefs WHERE key = ?1",
                            -1, &copy, nullptr);
    std::string error;
    if (rc != SQLITE_OK) error = sqlite3_errmsg(db_);
    for (const std::string& key : asidePending_) {
        if (!error.empty()) break;
        sqlite3_bind_text(copy, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        run(copy, db_, error);
    }
    sqlite3_finalize(copy);
    return error;
}

void SqlitePrefs::say(std::string line) {
    // SQLite's reports may span lines; the log gets one per event.
    for (char& c : line) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    try {
        *log_ << line << std::endl;
    } catch (...) {
        // A log that throws must not take the game down with it.
    }
}

}  // namespace platform
