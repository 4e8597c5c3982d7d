// Opening the store: finding its folder and taking its lock, then taking up
// the file found there, reading one that cannot be written, or setting a
// damaged one aside and starting anew.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <system_error>
#include <thread>

#include "platform/SqlitePrefs.h"
#include "platform/SqliteSetAside.h"

namespace platform {

namespace fs = std::filesystem;
using sqlite::dropMarker;
using sqlite::finishSettingAside;
using sqlite::moveAside;
using sqlite::setNames;

namespace {

constexpr const char* kFileName = "prefs.sqlite3";
int lockWaitMs = 2000;
constexpr const char* kMemoryOnly =
    "; progress is kept in memory only and is lost when the game ends";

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
    try {
        if (const std::optional<std::string> named = store->placeIn(dataDir)) store->takeUp(*named);
    } catch (const std::exception& e) {
        store->detach();
        store->say(std::string("prefs: cannot open the store (") + e.what() + ")" + kMemoryOnly);
    }
    return store;
}

// The store's folder, made if missing, and its lock. Returns the file as the
// folder was named, which the lines that tell of it say; nothing when the
// store cannot be kept there, having said why.
std::optional<std::string> SqlitePrefs::placeIn(const fs::path& dataDir) {
    fs::path dir = dataDir;
    if (!dir.has_filename()) dir = dir.parent_path();  // a trailing slash
    file_ = dir / kFileName;
    const std::string named = file_.string();

    std::string error;
    if (!ensureFolder(dir, error)) {
        say("prefs: cannot use folder " + dir.string() + " (" + error + ")" + kMemoryOnly);
        return std::nullopt;
    }
    // The folder may be reached through links (SQLite would refuse the
    // path); the store's own files may not.
    {
        std::error_code ec;
        const fs::path real = fs::canonical(dir, ec);
        if (!ec) {
            dir = real;
            file_ = dir / kFileName;
        }
    }
    if (!lockFolder(dir)) {
        inUseElsewhere_ = true;
        say("prefs: another copy of the game is using " + dir.string() +
            "; only one copy at a time can keep progress there");
        return std::nullopt;
    }
    if (const std::string found = finishSettingAside(file_); !found.empty()) say(found);
    // The folder may be a link; the files in it must not be, or a write
    // would land in whatever they point at.
    std::error_code ec;
    for (const std::string& name : setNames(file_)) {
        const fs::path path = dir / name;
        if (fs::symlink_status(path, ec).type() == fs::file_type::symlink) {
            say("prefs: " + path.string() + " is a symbolic link; refusing to use it" +
                kMemoryOnly);
            return std::nullopt;
        }
    }
    return named;
}

// The file in the folder, taken up as it is, read without writing, or set
// aside for a new one.
void SqlitePrefs::takeUp(const std::string& file) {
    std::error_code ec;
    const bool wasEmpty = fs::is_regular_file(file_, ec) && fs::file_size(file_, ec) == 0;
    const Attempt first = attach(file_);
    if (first.verdict == Verdict::Ok) {
        if (wasEmpty) say("prefs: " + file + " was empty (0 bytes); started a new store");
    } else if (first.verdict == Verdict::Unusable) {
        playWithoutWriting(file, first);
    } else {
        startAfresh(file, first);
    }
}

void SqlitePrefs::playWithoutWriting(const std::string& file, const Attempt& first) {
    const bool logRead = !values_.empty() || readWithoutWriting(file_);
    // Taking the file up once the lock is gone would write this
    // session's progress over whatever the other program left there.
    const std::string why =
        first.locked ? "; it is not taken up later, as the program holding it may change it" : "";
    if (values_.empty() && damaged_.empty()) {
        say("prefs: cannot use " + file + " (" + first.what + ")" + kMemoryOnly + why);
    } else {
        say("prefs: cannot write " + file + " (" + first.what +
            "); playing on from the saved progress, but changes made this session "
            "will not be kept" +
            (logRead ? "" : "; the last changes, in its log, could not be read") + why);
    }
}

// A damaged file goes aside, whole, and a new store starts in its place.
void SqlitePrefs::startAfresh(const std::string& file, const Attempt& first) {
    values_.clear();
    damaged_.clear();
    std::string error;
    const std::optional<fs::path> moved = moveAside(file_, first.what, error);
    if (!moved) {
        say("prefs: " + file + " " + first.what + " and could not be moved aside (" + error + ")" +
            kMemoryOnly);
        return;
    }
    const std::string found =
        "prefs: " + file + " " + first.what + "; moved it to " + moved->string();
    const Attempt fresh = attach(file_);
    if (fresh.verdict == Verdict::Ok) {
        say(found + " and started a new store");
    } else {
        values_.clear();
        say(found + " but could not start a new store (" + fresh.what + ")" + kMemoryOnly);
    }
    dropMarker(file_);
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

}  // namespace platform
