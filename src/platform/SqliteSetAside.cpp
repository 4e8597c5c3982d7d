// Setting a damaged store aside: the set of files moved together into a
// folder of its own, recorded first so that a kill midway is finished at the
// next start, and never touching what this game did not make.
#include "platform/SqliteSetAside.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>

#include "platform/Strings.h"

namespace platform::sqlite {

namespace fs = std::filesystem;

namespace {

// SQLite's rollback journal too, in case the file was last used without WAL.
constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    const std::size_t n = std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return std::string(buf, n);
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

}  // namespace

fs::path withSuffix(const fs::path& p, const char* suffix) {
    fs::path out = p;
    out += suffix;
    return out;
}

// The files of one store: the database, then its sidecars.
std::vector<std::string> setNames(const fs::path& file) {
    std::vector<std::string> names = {file.filename().string()};
    for (const char* suffix : kSidecars) names.push_back(file.filename().string() + suffix);
    return names;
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

}  // namespace platform::sqlite
