// Opening the store: finding its folder and lock, telling a damaged file from
// one out of reach, setting damaged files aside and reading what cannot be
// written.
#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <ostream>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/SqliteCodes.h"
#include "platform/SqlitePrefs.h"
#include "platform/Strings.h"

namespace platform {

namespace fs = std::filesystem;
using sqlite::errorOf;
using sqlite::isDamage;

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
// At start-up nothing is on screen yet: a lock held for a moment (another
// program reading the file, a copy of the game that is just ending) is
// waited out rather than costing the whole run its saving.
constexpr int kStartBusyTimeoutMs = 2000;
int lockWaitMs = 2000;
// SQLite's rollback journal too, in case the file was last used without WAL.
constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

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

bool sameFile(const fs::path& a, const fs::path& b) {
    struct stat sa {
    }, sb{};
    return ::lstat(a.c_str(), &sa) == 0 && ::lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The files of one store: the database, then its sidecars.
std::vector<std::string> setNames(const fs::path& file) {
    std::vector<std::string> names = {file.filename().string()};
    for (const char* suffix : kSidecars) names.push_back(file.filename().string() + suffix);
    return names;
}

// Where a setting aside is recorded while it is under way: the folder the set
// goes to and why, on two lines. Written and synced before anything moves and
// removed once the move has been told, so that only a move this program began
// is ever finished.
fs::path markerOf(const fs::path& file) {
    return withSuffix(file, ".setting-aside");
}

bool writeMarker(const fs::path& file, const fs::path& target, const std::string& why,
                 std::string& error) {
    const fs::path marker = markerOf(file);
    const int fd =
        ::open(marker.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    const std::string text = target.filename().string() + "\n" + why + "\n";
    const bool written =
        fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
        ::fsync(fd) == 0;
    if (!written)
        error = "cannot record the move in " + marker.string() + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    if (!written) {
        ::unlink(marker.c_str());
        return false;
    }
    syncFolder(file.parent_path());
    return true;
}

void dropMarker(const fs::path& file) {
    if (::unlink(markerOf(file).c_str()) == 0) syncFolder(file.parent_path());
}

// Sets the file and its sidecars aside together, keeping their names, in a
// new folder <name>.broken-<time>. The move is recorded first (markerOf).
// Each file is linked into a folder that is not yet named so, that folder is
// renamed into place (the moment the set is aside), and only then are the
// originals unlinked, sidecars first: a kill at any point leaves the whole set
// where it was or in the folder, and finishSettingAside() completes an
// interrupted move. Where the file system has no hard links the files are
// renamed instead. Returns the folder, or sets `error`; the caller drops the
// record once it has told the move.
std::optional<fs::path> moveAside(const fs::path& file, const std::string& why,
                                  std::string& error) {
    const fs::path dir = file.parent_path();
    const std::string base = file.string() + ".broken-" + timestamp();
    fs::path target = base;
    std::error_code ec;
    for (int n = 2;
         fs::symlink_status(target, ec).type() != fs::file_type::not_found ||
         fs::symlink_status(withSuffix(target, ".partial"), ec).type() != fs::file_type::not_found;
         ++n) {
        target = base + "-" + std::to_string(n);
    }
    if (!writeMarker(file, target, why, error)) return std::nullopt;
    const fs::path partial = withSuffix(target, ".partial");
    if (::mkdir(partial.c_str(), 0700) != 0) {
        error = std::string("cannot make ") + partial.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::vector<std::string> present;
    for (const std::string& name : setNames(file)) {
        const fs::path from = dir / name;
        if (fs::symlink_status(from, ec).type() == fs::file_type::not_found) continue;
        const fs::path to = partial / name;
        if (::link(from.c_str(), to.c_str()) != 0 && ::rename(from.c_str(), to.c_str()) != 0) {
            error = "cannot move " + from.string() + " (" + std::strerror(errno) + ")";
            return std::nullopt;
        }
        present.push_back(name);
    }
    syncFolder(partial);
    if (::rename(partial.c_str(), target.c_str()) != 0) {
        error = std::string("cannot name ") + target.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    syncFolder(dir);
    // Sidecars first: a log left without its database would be replayed
    // into the next one.
    for (auto it = present.rbegin(); it != present.rend(); ++it) {
        if (sameFile(dir / *it, target / *it)) ::unlink((dir / *it).c_str());
    }
    syncFolder(dir);
    return target;
}

// A folder this program made: a real folder, ours.
bool ownFolder(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// A folder a move of ours got as far as naming holds the database, and the
// database is unlinked from its place last: while it is still there, it is
// the one in the folder. A folder that fails this holds something else (a
// log's link alone would have the live log unlinked).
bool holdsTheStore(const fs::path& file, const fs::path& folder) {
    const fs::path kept = folder / file.filename();
    struct stat sk {
    }, sl{};
    if (::lstat(kept.c_str(), &sk) != 0 || !S_ISREG(sk.st_mode) || sk.st_uid != ::geteuid())
        return false;
    if (::lstat(file.c_str(), &sl) != 0) return errno == ENOENT;
    return sl.st_dev == sk.st_dev && sl.st_ino == sk.st_ino;
}

// Completes a setting aside that a kill interrupted, if its record says this
// program began it: a folder that never got its name holds only links to
// files still in place and goes (the store is then looked at afresh); in a
// folder that did, the set is safe, and each original still linked there,
// and nowhere else, is unlinked. Anything not as the game left it is left
// alone. Returns the line that tells what was found, or "".
std::string finishSettingAside(const fs::path& file) {
    const fs::path dir = file.parent_path();
    const fs::path marker = markerOf(file);
    struct stat ms {};
    if (::lstat(marker.c_str(), &ms) != 0) return {};
    std::string target, why;
    if (S_ISREG(ms.st_mode) && ms.st_uid == ::geteuid() && ms.st_size < 4096) {
        std::ifstream in(marker);
        std::getline(in, target);
        std::getline(in, why);
    }
    const std::string prefix = file.filename().string() + ".broken-";
    if (!target.starts_with(prefix) || target.size() == prefix.size() ||
        target.find_first_not_of("0123456789-", prefix.size()) != std::string::npos) {
        return "prefs: " + marker.string() +
               " is not a record this game made; left it and the store as they are";
    }
    const fs::path folder = dir / target;
    const fs::path partial = withSuffix(folder, ".partial");
    const std::vector<std::string> names = setNames(file);
    std::string line;
    if (ownFolder(partial)) {
        for (const std::string& name : names) {
            if (sameFile(dir / name, partial / name)) ::unlink((partial / name).c_str());
        }
        ::rmdir(partial.c_str());
        syncFolder(dir);
    } else if (ownFolder(folder) && !holdsTheStore(file, folder)) {
        line = "prefs: " + folder.string() +
               " was to hold the store set aside but does not hold it; left it and the store "
               "as they are";
    } else if (ownFolder(folder)) {
        bool leftAlone = false;
        for (auto it = names.rbegin(); it != names.rend(); ++it) {
            const fs::path live = dir / *it, kept = folder / *it;
            struct stat sl {
            }, sk{};
            if (::lstat(live.c_str(), &sl) != 0 || ::lstat(kept.c_str(), &sk) != 0 ||
                sl.st_dev != sk.st_dev || sl.st_ino != sk.st_ino) {
                continue;  // not moved, or a new store made after the move
            }
            // A third name means another program holds the file too.
            if (sk.st_nlink != 2 || sk.st_uid != ::geteuid() || !S_ISREG(sk.st_mode)) {
                leftAlone = true;
                continue;
            }
            ::unlink(live.c_str());
        }
        syncFolder(dir);
        // The reason is the record's own text, which anything may have written.
        line = "prefs: " + file.string() + " " + excerpt(why, 200) + "; moved it to " +
               folder.string() + " (the game had been stopped while moving it)";
        if (leftAlone) line += "; files linked elsewhere as well were left in place";
    } else if (fs::exists(fs::symlink_status(folder)) || fs::exists(fs::symlink_status(partial))) {
        line = "prefs: " + folder.string() +
               " was to hold the store set aside but is not a folder this game made; left it "
               "and the store as they are";
    }
    dropMarker(file);
    return line;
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

void SqlitePrefs::setLockWaitForTests(int milliseconds) {
    lockWaitMs = milliseconds;
}

std::unique_ptr<SqlitePrefs> SqlitePrefs::open(const fs::path& dataDir, std::ostream& log) {
    std::unique_ptr<SqlitePrefs> store(new SqlitePrefs(log));
    const std::string memoryOnly =
        "; progress is kept in memory only and is lost when the game ends";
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
        // The folder may be reached through links (SQLite would refuse the
        // path); the store's own files may not.
        {
            std::error_code ec;
            const fs::path real = fs::canonical(dir, ec);
            if (!ec) {
                dir = real;
                store->file_ = dir / kFileName;
            }
        }
        if (!store->lockFolder(dir)) {
            store->inUseElsewhere_ = true;
            store->say("prefs: another copy of the game is using " + dir.string() +
                       "; only one copy at a time can keep progress there");
            return store;
        }
        if (const std::string found = finishSettingAside(store->file_); !found.empty())
            store->say(found);
        // The folder may be a link; the files in it must not be, or a write
        // would land in whatever they point at.
        std::error_code ec;
        for (const std::string& name : setNames(store->file_)) {
            const fs::path path = dir / name;
            if (fs::symlink_status(path, ec).type() == fs::file_type::symlink) {
                store->say("prefs: " + path.string() + " is a symbolic link; refusing to use it" +
                           memoryOnly);
                return store;
            }
        }
        const bool wasEmpty =
            fs::is_regular_file(store->file_, ec) && fs::file_size(store->file_, ec) == 0;

        const Attempt first = store->attach(store->file_);
        if (first.verdict == Verdict::Ok) {
            if (wasEmpty)
                store->say("prefs: " + file + " was empty (0 bytes); started a new store");
            return store;
        }
        if (first.verdict == Verdict::Unusable) {
            const bool logRead = !store->values_.empty() || store->readWithoutWriting(store->file_);
            // Taking the file up once the lock is gone would write this
            // session's progress over whatever the other program left there.
            const std::string why =
                first.locked ? "; it is not taken up later, as the program holding it may change it"
                             : "";
            if (store->values_.empty() && store->damaged_.empty()) {
                store->say("prefs: cannot use " + file + " (" + first.what + ")" + memoryOnly +
                           why);
            } else {
                store->say("prefs: cannot write " + file + " (" + first.what +
                           "); playing on from the saved progress, but changes made this session "
                           "will not be kept" +
                           (logRead ? "" : "; the last changes, in its log, could not be read") +
                           why);
            }
            return store;
        }

        store->values_.clear();
        store->damaged_.clear();
        const std::optional<fs::path> moved = moveAside(store->file_, first.what, error);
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
        dropMarker(store->file_);
    } catch (const std::exception& e) {
        store->detach();
        store->say(std::string("prefs: cannot open the store (") + e.what() + ")" + memoryOnly);
    }
    return store;
}

// The lock is on the folder, which never moves, not on the file, which is
// replaced when it is set aside. A file system without locks plays unlocked.
bool SqlitePrefs::lockFolder(const fs::path& dir) {
    folderLock_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderLock_ < 0) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lockWaitMs);
    while (::flock(folderLock_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR) continue;
        if (error != EWOULDBLOCK) return true;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(folderLock_);
            folderLock_ = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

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

    int rc = sqlite3_open_v2(file.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX |
                                 SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOFOLLOW,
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
    sqlite3_busy_timeout(db_, kStartBusyTimeoutMs);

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
    if (Attempt a = checkShape(schema); a.verdict != Verdict::Ok) {
        detach();
        return a;
    }

    if (schema == kSchemaVersion) {
        if (Attempt a = load(); a.verdict != Verdict::Ok) {
            detach();
            return a;
        }
    }
    if (sqlite3_db_readonly(db_, "main") == 1) return unusable("it is read-only");
    // A new file is laid out unsynced (a crash can only lose what is not
    // yet there) and its main file synced once, so a new player's start
    // syncs three times: that, and the first commit's log and folder.
    if (schema == 0 && (rc = sqlite3_exec(db_, "PRAGMA synchronous = OFF", nullptr, nullptr,
                                          nullptr)) != SQLITE_OK) {
        return fail(rc);
    }
    const std::optional<std::string> mode = queryText(db_, "PRAGMA journal_mode = WAL", rc);
    if (!mode || *mode != "wal") {
        return unusable("cannot switch it to write-ahead logging (" +
                        (mode ? "stays " + *mode : errorOf(db_, rc)) + ")");
    }
    if (schema == 0) {
        if ((rc = sqlite3_exec(db_, kCreateSchema, nullptr, nullptr, nullptr)) != SQLITE_OK) {
            std::string what = "cannot create its table (" + errorOf(db_, rc) + ")";
            if (!sqlite3_get_autocommit(db_)) {
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            }
            return unusable(std::move(what));
        }
        // The log's mode is in the main file's header: a main file lost to a
        // power cut would take the log, and every commit in it, with it.
        // Synced through SQLite's own handle: closing a descriptor of our own
        // would drop every lock SQLite holds on the file.
        sqlite3_file* main = nullptr;
        if ((rc = sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &main)) !=
            SQLITE_OK) {
            return fail(rc);
        }
        if (!main || !main->pMethods) return unusable("cannot sync it");
        if ((rc = main->pMethods->xSync(main, SQLITE_SYNC_FULL)) != SQLITE_OK) return fail(rc);
    }
    // FULL makes each commit sync the WAL, so a change survives power loss.
    if ((rc = sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr)) !=
        SQLITE_OK) {
        return fail(rc);
    }
    if (Attempt a = prepareWrites(); a.verdict != Verdict::Ok) {
        detach();
        return a;
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    return {Verdict::Ok, {}};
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
