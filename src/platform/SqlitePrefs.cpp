#include "platform/SqlitePrefs.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <ostream>
#include <system_error>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "prefs.sqlite3";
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
// SQLite's rollback journal too, in case the file was last used without WAL.
constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

std::string errorOf(sqlite3* db, int rc) {
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

// Steps a kept statement once and leaves it ready for the next use.
int run(sqlite3_stmt* stmt, sqlite3* db, std::string& error) {
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) error = sqlite3_errmsg(db);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc;
}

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

std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    const std::size_t n = std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return std::string(buf, n);
}

fs::path withSuffix(const fs::path& p, const char* suffix) {
    fs::path out = p;
    out += suffix;
    return out;
}

// Makes a new or renamed entry in the folder survive power loss.
void syncFolder(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Renames the file and its sidecars to <name>.broken-<time>. Returns the new
// path, or sets `error`. A sidecar left behind would be replayed into the new
// database, so failing to move one counts as failing.
std::optional<fs::path> moveAside(const fs::path& file, std::string& error) {
    const std::string base = file.string() + ".broken-" + timestamp();
    fs::path target = base;
    std::error_code ec;
    for (int n = 2; fs::symlink_status(target, ec).type() != fs::file_type::not_found; ++n) {
        target = base + "-" + std::to_string(n);
    }
    fs::rename(file, target, ec);
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    for (const char* suffix : kSidecars) {
        const fs::path side = withSuffix(file, suffix);
        if (fs::symlink_status(side, ec).type() == fs::file_type::not_found) continue;
        fs::rename(side, withSuffix(target, suffix), ec);
        if (ec) {
            error = "moved it to " + target.string() + " but not its " + suffix + " file (" +
                    ec.message() + ")";
            return std::nullopt;
        }
    }
    syncFolder(file.parent_path());
    return target;
}

// Creates the folder owner-only if it is missing.
bool ensureFolder(const fs::path& dir, std::string& error) {
    std::error_code ec;
    const fs::file_status st = fs::status(dir, ec);
    if (fs::exists(st)) {
        if (fs::is_directory(st)) return true;
        error = "it is not a folder";
        return false;
    }
    if (dir.has_parent_path()) {
        fs::create_directories(dir.parent_path(), ec);
        if (ec) {
            error = ec.message();
            return false;
        }
    }
    if (::mkdir(dir.c_str(), 0700) != 0) {
        if (errno == EEXIST && fs::is_directory(dir, ec)) return true;
        error = std::strerror(errno);
        return false;
    }
    // A strange umask may have taken the owner's own bits.
    ::chmod(dir.c_str(), 0700);
    return true;
}

}  // namespace

fs::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        return fs::path(xdg) / "surati";
    }
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        if (const passwd* pw = ::getpwuid(::getuid())) home = pw->pw_dir;
    }
    if (!home || !*home) return {};
    return fs::path(home) / ".local" / "share" / "surati";
}

std::unique_ptr<SqlitePrefs> SqlitePrefs::open(const fs::path& dataDir, std::ostream& log) {
    std::unique_ptr<SqlitePrefs> store(new SqlitePrefs(log));
    const std::string memoryOnly = "; progress is kept in memory only this session";
    try {
        fs::path dir = dataDir;
        if (!dir.has_filename()) dir = dir.parent_path();  // a trailing slash
        store->file_ = dir / kFileName;
        const std::string file = store->file_.string();

        std::string error;
        if (!ensureFolder(dir, error)) {
            store->say("prefs: cannot use folder " + dir.string() + " (" + error + ")" +
                       memoryOnly);
            return store;
        }

        const Attempt first = store->attach(store->file_);
        if (first.verdict == Verdict::Ok) return store;
        if (first.verdict == Verdict::Unusable) {
            if (store->values_.empty()) store->readWithoutWriting(store->file_);
            store->say("prefs: cannot use " + file + " (" + first.what + ")" + memoryOnly +
                       (store->values_.empty() ? "" : "; saved progress was read"));
            return store;
        }

        store->values_.clear();
        const std::optional<fs::path> moved = moveAside(store->file_, error);
        if (!moved) {
            store->say("prefs: " + file + " " + first.what + " and could not be moved aside (" +
                       error + ")" + memoryOnly);
            return store;
        }
        const std::string found =
            "prefs: " + file + " " + first.what + "; moved it to " + moved->string();
        const Attempt fresh = store->attach(store->file_);
        if (fresh.verdict == Verdict::Ok) {
            store->say(found + " and started a new store");
        } else {
            store->values_.clear();
            store->say(found + " but could not start a new store (" + fresh.what + ")" +
                       memoryOnly);
        }
    } catch (const std::exception& e) {
        store->detach();
        store->say(std::string("prefs: cannot open the store (") + e.what() + ")" + memoryOnly);
    }
    return store;
}

// Damage is told as what was found; any other failure as SQLite tells it.
SqlitePrefs::Attempt SqlitePrefs::describe(sqlite3* db, int rc) {
    const std::string error = errorOf(db, rc);
    if ((rc & 0xff) == SQLITE_NOTADB)
        return {Verdict::Damaged, "is not a database (" + error + ")"};
    if (isDamage(rc)) return {Verdict::Damaged, "is damaged (" + error + ")"};
    return {Verdict::Unusable, error};
}

SqlitePrefs::Attempt SqlitePrefs::attach(const fs::path& file) {
    // Look before SQLite does: a directory makes it fail obscurely and a FIFO
    // would block the game.
    std::error_code ec;
    const fs::file_status st = fs::status(file, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        return {Verdict::Unusable, ec.message()};
    }
    if (fs::exists(st)) {
        if (fs::is_directory(st)) return {Verdict::Damaged, "is a directory, not a database"};
        if (!fs::is_regular_file(st)) return {Verdict::Damaged, "is not a regular file"};
        if (::access(file.c_str(), R_OK | W_OK) != 0) {
            return {Verdict::Damaged,
                    std::string("cannot be read and written (") + std::strerror(errno) + ")"};
        }
    } else {
        // Created here so that it is owner-only whatever the umask; SQLite
        // gives its -wal and -shm files the same mode.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) {
            return {Verdict::Unusable, std::string("cannot create it: ") + std::strerror(errno)};
        }
        if (fd >= 0) {
            ::fchmod(fd, 0600);
            ::close(fd);
            syncFolder(file.parent_path());
        }
    }

    int rc = sqlite3_open_v2(
        file.c_str(), &db_,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
        nullptr);
    auto fail = [&](int code) {
        Attempt a = describe(db_, code);
        detach();
        return a;
    };
    auto unusable = [&](std::string what) {
        detach();
        return Attempt{Verdict::Unusable, std::move(what)};
    };
    if (rc != SQLITE_OK) return fail(rc);
    // Until the file is accepted, closing must not fold a -wal into it: a file
    // we set aside stays exactly as it was found.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

    const std::optional<std::string> version = queryText(db_, "PRAGMA user_version", rc);
    if (!version) return fail(rc);
    const int schema = std::atoi(version->c_str());
    if (schema < 0 || schema > kSchemaVersion) {
        detach();
        const std::string found = schema > 0 ? "was written by a newer version of the game"
                                             : "has a layout this game does not know";
        return {Verdict::Damaged, found + " (schema " + std::to_string(schema) + ")"};
    }
    const std::optional<std::string> check = queryText(db_, "PRAGMA quick_check", rc);
    if (!check) return fail(rc);
    if (*check != "ok") {
        detach();
        return {Verdict::Damaged, "is damaged (" + firstFinding(*check) + ")"};
    }

    if (schema == kSchemaVersion) {
        if (Attempt a = load(); a.verdict != Verdict::Ok) {
            detach();
            return a;
        }
    }
    if (sqlite3_db_readonly(db_, "main") == 1) return unusable("it is read-only");
    const std::optional<std::string> mode = queryText(db_, "PRAGMA journal_mode = WAL", rc);
    if (!mode || *mode != "wal") {
        return unusable("cannot switch it to write-ahead logging (" +
                        (mode ? "stays " + *mode : errorOf(db_, rc)) + ")");
    }
    // FULL makes each commit sync the WAL, so a change survives power loss.
    if ((rc = sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr)) !=
        SQLITE_OK) {
        return fail(rc);
    }
    if (schema == 0) {
        if ((rc = sqlite3_exec(db_, kCreateSchema, nullptr, nullptr, nullptr)) != SQLITE_OK) {
            std::string what = "cannot create its table (" + errorOf(db_, rc) + ")";
            if (!sqlite3_get_autocommit(db_)) {
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            }
            return unusable(std::move(what));
        }
    }
    if (Attempt a = prepareWrites(); a.verdict != Verdict::Ok) {
        detach();
        return a;
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return {Verdict::Ok, {}};
}

// A store that may not be written (a read-only folder) can still be read, so
// play goes on in memory from the saved progress. A write-ahead log holding
// changes needs its index, which SQLite may be unable to make here; without
// one, the file alone is the whole store and is read as it is.
void SqlitePrefs::readWithoutWriting(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return;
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
    const bool walHoldsChanges = fs::exists(wal, ec) && fs::file_size(wal, ec) > 0;
    std::vector<std::string> uris = {"file:" + path + "?mode=ro"};
    if (!walHoldsChanges) uris.push_back("file:" + path + "?immutable=1");
    for (const std::string& uri : uris) {
        if (sqlite3_open_v2(uri.c_str(), &db_,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                            nullptr) == SQLITE_OK) {
            int rc = SQLITE_OK;
            const std::optional<std::string> version = queryText(db_, "PRAGMA user_version", rc);
            if (version && std::atoi(version->c_str()) == kSchemaVersion &&
                load().verdict == Verdict::Ok) {
                detach();
                return;
            }
        }
        values_.clear();
        detach();
    }
}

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
        switch (sqlite3_column_type(stmt, 1)) {
            case SQLITE_INTEGER: {
                const sqlite3_int64 v = sqlite3_column_int64(stmt, 1);
                if (v >= INT_MIN && v <= INT_MAX) values_[std::move(key)] = static_cast<int>(v);
                break;
            }
            case SQLITE_TEXT: {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
                values_[std::move(key)] =
                    std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 1)));
                break;
            }
            default:
                break;
        }
    }
    Attempt a{Verdict::Ok, {}};
    if (rc != SQLITE_DONE) {
        a = describe(db_, rc);
        values_.clear();
    }
    sqlite3_finalize(stmt);
    return a;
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
    flush();
    detach();
}

int SqlitePrefs::getInt(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return 0;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : 0;
}

std::string SqlitePrefs::getString(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return {};
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string{};
}

bool SqlitePrefs::has(std::string_view key) const {
    return values_.find(key) != values_.end();
}

std::map<std::string, PrefValue> SqlitePrefs::all() const {
    return std::map<std::string, PrefValue>(values_.begin(), values_.end());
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
    if (!db_) return;
    auto it = pending_.find(key);
    if (it != pending_.end()) {
        it->second = std::move(value);
    } else {
        pending_.emplace(std::string(key), std::move(value));
    }
    flush();
}

// Writes every pending change in one transaction; on failure they all stay
// pending for the next attempt and the file keeps its last committed state.
void SqlitePrefs::flush() {
    if (!db_ || pending_.empty()) return;
    std::string error;
    try {
        error = writeFault_ && writeFault_() ? "simulated write failure" : commitPending();
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (error.empty()) {
        pending_.clear();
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
    for (const auto& [key, value] : pending_) {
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
