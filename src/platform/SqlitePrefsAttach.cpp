// Taking a store file up: looking at it before SQLite does, checking that it
// is this game's and whole, reading it, and making it ready for writes; and
// reading one that may not be written.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <system_error>
#include <vector>

#include "platform/SqliteCodes.h"
#include "platform/SqlitePrefs.h"
#include "platform/SqliteSetAside.h"
#include "platform/Strings.h"

namespace platform {

namespace fs = std::filesystem;
using sqlite::errorOf;
using sqlite::isDamage;
using sqlite::withSuffix;

namespace {

// Bump together with the literal in kCreateSchema.
constexpr int kSchemaVersion = 1;
constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
    "PRAGMA user_version = 1;"
    "COMMIT;";
// Long enough to ride out another process's commit, short enough that a
// stuck lock never stalls a frame noticeably.
constexpr int kBusyTimeoutMs = 100;
// At start-up nothing is on screen yet: a lock held for a moment (another
// program reading the file, a copy of the game that is just ending) is
// waited out rather than costing the whole run its saving.
constexpr int kStartBusyTimeoutMs = 2000;

// The single-row answer of a fixed query; rc is the failing code, if any.
std::optional<std::string> queryText(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    std::optional<std::string> out;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(stmt, 0);
            out = text ? std::string(reinterpret_cast<const char*>(text),
                                     static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)))
                       : std::string();
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(stmt);
    return out;
}

// The integrity check may list a problem per page; the first tells enough.
std::string firstFinding(std::string report) {
    constexpr std::string_view banner = "*** in database main ***\n";
    if (report.starts_with(banner)) report.erase(0, banner.size());
    if (const std::size_t end = report.find('\n'); end != std::string::npos) {
        report.resize(end);
        report += " ...";
    }
    return report;
}

}  // namespace

// Damage is told as what was found; any other failure as SQLite tells it.
SqlitePrefs::Attempt SqlitePrefs::describe(sqlite3* db, int rc) {
    const std::string error = errorOf(db, rc);
    if ((rc & 0xff) == SQLITE_NOTADB)
        return {Verdict::Damaged, "is not a database (" + error + ")"};
    if (isDamage(rc)) return {Verdict::Damaged, "is damaged (" + error + ")"};
    const int primary = rc & 0xff;
    return {Verdict::Unusable, error, primary == SQLITE_BUSY || primary == SQLITE_LOCKED};
}

SqlitePrefs::Attempt SqlitePrefs::attach(const fs::path& file) {
    if (Attempt a = lookAt(file); a.verdict != Verdict::Ok) return a;
    int schema = 0;
    Attempt a = readStore(file, schema);
    if (a.verdict == Verdict::Ok) a = readyForWrites(schema);
    if (a.verdict != Verdict::Ok) {
        detach();
        return a;
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    return a;
}

// Look before SQLite does: a directory makes it fail obscurely and a FIFO
// would block the game.
SqlitePrefs::Attempt SqlitePrefs::lookAt(const fs::path& file) {
    std::error_code ec;
    const fs::file_status st = fs::status(file, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        return {Verdict::Unusable, ec.message()};
    }
    if (fs::exists(st)) {
        if (fs::is_directory(st)) return {Verdict::Damaged, "is a directory, not a database"};
        if (!fs::is_regular_file(st)) return {Verdict::Damaged, "is not a regular file"};
        // A file out of reach is not damaged: it is never moved aside.
        if (::access(file.c_str(), R_OK) != 0) {
            return {Verdict::Unusable, std::string("cannot be read: ") + std::strerror(errno)};
        }
        if (::access(file.c_str(), W_OK) != 0) {
            return {Verdict::Unusable, std::string("cannot be written: ") + std::strerror(errno)};
        }
    } else {
        // Created here so that it is owner-only whatever the umask; SQLite
        // gives its -wal and -shm files the same mode.
        const int fd =
            ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno != EEXIST) {
            return {Verdict::Unusable, std::string("cannot create it: ") + std::strerror(errno)};
        }
        // Its name is made durable by SQLite's sync of the folder at the first
        // commit: until then the file holds nothing to lose.
        if (fd >= 0) {
            ::fchmod(fd, 0600);
            ::close(fd);
        }
    }
    return {Verdict::Ok, {}};
}

// The file opened and read, once it is known to be this game's and whole;
// `schema` is its layout (0: nothing laid out yet).
SqlitePrefs::Attempt SqlitePrefs::readStore(const fs::path& file, int& schema) {
    int rc = sqlite3_open_v2(file.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX |
                                 SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOFOLLOW,
                             nullptr);
    if (rc != SQLITE_OK) return describe(db_, rc);
    // Until the file is accepted, closing must not fold a -wal into it: a file
    // we set aside stays exactly as it was found.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db_, kStartBusyTimeoutMs);

    const std::optional<std::string> version = queryText(db_, "PRAGMA user_version", rc);
    if (!version) return describe(db_, rc);
    schema = std::atoi(version->c_str());
    if (schema < 0 || schema > kSchemaVersion) {
        const std::string found = schema > 0 ? "was written by a newer version of the game"
                                             : "has a layout this game does not know";
        return {Verdict::Damaged, found + " (schema " + std::to_string(schema) + ")"};
    }
    const std::optional<std::string> check = queryText(db_, "PRAGMA quick_check", rc);
    if (!check) return describe(db_, rc);
    if (*check != "ok") return {Verdict::Damaged, "is damaged (" + firstFinding(*check) + ")"};
    if (Attempt a = checkShape(schema); a.verdict != Verdict::Ok) return a;
    if (schema == kSchemaVersion) return load();
    return {Verdict::Ok, {}};
}

// Write-ahead logging, every commit synced, a new file laid out, and the
// statements the writes use.
SqlitePrefs::Attempt SqlitePrefs::readyForWrites(int schema) {
    if (sqlite3_db_readonly(db_, "main") == 1) return {Verdict::Unusable, "it is read-only"};
    int rc = SQLITE_OK;
    // A new file is laid out unsynced (a crash can only lose what is not
    // yet there) and its main file synced once, so a new player's start
    // syncs three times: that, and the first commit's log and folder.
    if (schema == 0 && (rc = sqlite3_exec(db_, "PRAGMA synchronous = OFF", nullptr, nullptr,
                                          nullptr)) != SQLITE_OK) {
        return describe(db_, rc);
    }
    const std::optional<std::string> mode = queryText(db_, "PRAGMA journal_mode = WAL", rc);
    if (!mode || *mode != "wal") {
        return {Verdict::Unusable, "cannot switch it to write-ahead logging (" +
                                       (mode ? "stays " + *mode : errorOf(db_, rc)) + ")"};
    }
    if (schema == 0) {
        if ((rc = sqlite3_exec(db_, kCreateSchema, nullptr, nullptr, nullptr)) != SQLITE_OK) {
            std::string what = "cannot create its table (" + errorOf(db_, rc) + ")";
            if (!sqlite3_get_autocommit(db_)) {
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            }
            return {Verdict::Unusable, std::move(what)};
        }
        // The log's mode is in the main file's header: a main file lost to a
        // power cut would take the log, and every commit in it, with it.
        // Synced through SQLite's own handle: closing a descriptor of our own
        // would drop every lock SQLite holds on the file.
        sqlite3_file* main = nullptr;
        if ((rc = sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &main)) !=
            SQLITE_OK) {
            return describe(db_, rc);
        }
        if (!main || !main->pMethods) return {Verdict::Unusable, "cannot sync it"};
        if ((rc = main->pMethods->xSync(main, SQLITE_SYNC_FULL)) != SQLITE_OK)
            return describe(db_, rc);
    }
    // FULL makes each commit sync the WAL, so a change survives power loss.
    if ((rc = sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr)) !=
        SQLITE_OK) {
        return describe(db_, rc);
    }
    return prepareWrites();
}

// Only a file this game made is taken up: another program's, even with a
// table named prefs, would mix its rows with the player's progress, and a
// table of another shape would refuse every save. At schema 0 the file must
// hold nothing yet.
SqlitePrefs::Attempt SqlitePrefs::checkShape(int schema) {
    // Each table the game makes, with its columns as name, type, not null, key.
    static const std::map<std::string, std::string, std::less<>> ours = {
        {"prefs", "key TEXT 1 1, value  0 0"},
        {"set_aside", "key TEXT 1 0, value  0 0, found TEXT 1 0"},
    };
    const auto foreign = [](const std::string& why) {
        return Attempt{Verdict::Damaged, "is not this game's store (" + why + ")"};
    };
    sqlite3_stmt* list = nullptr;
    sqlite3_stmt* columns = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT type, name FROM sqlite_schema", -1, &list, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_prepare_v2(
            db_, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1) ORDER BY cid", -1,
            &columns, nullptr);
    }
    Attempt verdict{Verdict::Ok, {}};
    bool hasPrefs = false;
    while (rc == SQLITE_OK && verdict.verdict == Verdict::Ok &&
           (rc = sqlite3_step(list)) == SQLITE_ROW) {
        const auto text = [](sqlite3_stmt* s, int column) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
            return std::string(t ? t : "");
        };
        const std::string type = text(list, 0), name = text(list, 1);
        auto it = ours.find(name);
        if (schema == 0 || type != "table" || it == ours.end()) {
            verdict = foreign("it holds the " + type + " " + excerpt(name, 20));
            break;
        }
        std::string shape;
        sqlite3_bind_text(columns, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        while ((rc = sqlite3_step(columns)) == SQLITE_ROW) {
            if (!shape.empty()) shape += ", ";
            shape += text(columns, 0) + " " + text(columns, 1) + " " + text(columns, 2) + " " +
                     text(columns, 3);
        }
        sqlite3_reset(columns);
        if (rc != SQLITE_DONE) break;
        rc = SQLITE_OK;
        if (shape != it->second) verdict = foreign("its table " + name + " has another shape");
        hasPrefs = hasPrefs || name == "prefs";
    }
    if (verdict.verdict == Verdict::Ok) {
        if (rc != SQLITE_OK && rc != SQLITE_DONE) {
            verdict = describe(db_, rc);
        } else if (schema == kSchemaVersion && !hasPrefs) {
            verdict = foreign("it has no table prefs");
        }
    }
    sqlite3_finalize(columns);
    sqlite3_finalize(list);
    return verdict;
}

// A store that may not be written (a read-only folder) can still be read, so
// play goes on in memory from the saved progress. A write-ahead log holding
// changes needs its index, which SQLite may be unable to make here; without
// one, the file alone is the whole store and is read as it is. Returns false
// when the log held changes that could not be read (the file alone was).
bool SqlitePrefs::readWithoutWriting(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return true;
    std::string path;
    for (char c : file.string()) {
        if (c == '%' || c == '?' || c == '#') {
            static const char* hex = "0123456789ABCDEF";
            path += '%';
            path += hex[(c >> 4) & 0xF];
            path += hex[c & 0xF];
        } else {
            path += c;
        }
    }
    const fs::path wal = withSuffix(file, "-wal");
    // Anything but an empty file or none in the log's place may hold changes
    // (a folder or a socket there makes SQLite fail, like a missing index).
    const fs::file_status walStatus = fs::symlink_status(wal, ec);
    const bool walHoldsChanges =
        walStatus.type() != fs::file_type::not_found &&
        !(fs::is_regular_file(walStatus) && fs::file_size(wal, ec) == 0 && !ec);
    // Without changes in a log, the file is read as it stands, which makes no
    // -wal or -shm beside it; with them SQLite needs its index, and failing
    // that the file alone is better than nothing.
    const std::string immutable = "file:" + path + "?immutable=1";
    const std::string readOnly = "file:" + path + "?mode=ro";
    std::vector<std::string> uris;
    if (walHoldsChanges) {
        uris = {readOnly, immutable};
    } else {
        uris = {immutable, readOnly};
    }
    for (const std::string& uri : uris) {
        if (sqlite3_open_v2(
                uri.c_str(), &db_,
                SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                nullptr) == SQLITE_OK) {
            int rc = SQLITE_OK;
            const std::optional<std::string> version = queryText(db_, "PRAGMA user_version", rc);
            if (version && std::atoi(version->c_str()) == kSchemaVersion &&
                checkShape(kSchemaVersion).verdict == Verdict::Ok &&
                load().verdict == Verdict::Ok) {
                detach();
                return !walHoldsChanges || uri == readOnly;
            }
        }
        values_.clear();
        damaged_.clear();
        detach();
    }
    return true;
}

}  // namespace platform
