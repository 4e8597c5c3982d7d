/*
 * Drives the preference store against real files in throwaway folders and checks what it keeps,
 * what each write costs in file calls, and how it answers damage, faults, locks and kills. A test
 * usually makes a TempDir, shapes the files through a store, a RawDb or raw bytes, opens
 * SqlitePrefs with a string stream as its log, then compares values, the count of log lines and
 * what lies on disk. Closing matters to the order of steps: the last SQLite connection to leave
 * normally folds the write-ahead log into the main file and deletes it. Tests that need a crash or
 * lost privileges fork, so their checks rest on exit statuses or a pipe. The counters in io are
 * shared by the whole process and move while a Counting object is alive.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/SqlitePrefs.h"

namespace {

namespace fs = std::filesystem;
using platform::PrefValue;
using platform::SqlitePrefs;

// Owns one fresh folder and deletes it with its contents at the end of the scope. Stores and
// connections declared after it are destroyed before it, so their files are closed by the time the
// folder goes.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp overwrites the six X's in place, so it needs a writable buffer; afterwards tmpl
        // holds the name that was really created.
        std::string tmpl = (fs::temp_directory_path() / "surati-prefs-XXXXXX").string();
        // A constructor cannot use the ASSERT macros, which return from the function, and a test
        // without its folder has nothing to work on, so the process stops.
        if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
        path = tmpl;
    }
    ~TempDir() {
        // The overloads taking an error code are used throughout because a destructor must not
        // throw; what cannot be changed or removed is passed over.
        std::error_code ec;
        // Tests take permissions away; give them back so everything can go.
        for (auto it = fs::recursive_directory_iterator(path, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        // Unlinking an entry needs write permission on the folder that holds it, so the top folder
        // gets its rights back as well before the removal.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
    fs::path file() const { return path / "prefs.sqlite3"; }
};

// Splits a log into messages so that tests can count them. The newline is dropped and an empty log
// gives no lines: "a\nb\n" yields two entries, "" yields none.
std::vector<std::string> lines(const std::ostringstream& log) {
    std::vector<std::string> out;
    std::istringstream in(log.str());
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Reads the bytes unchanged into a string, zeros included. A file that cannot be opened comes back
// as an empty string, not as an error.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole content. The stream is a temporary, so it is flushed and closed at the end of
// the statement, before the caller can open the file.
void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Finds the sets the store has moved aside, by name alone. The whole name must match, so
// "prefs.sqlite3.broken-20260101-000000" and the same with "-2" count, while one ending in
// ".partial" or reading "broken-anything" does not. The order of the result is whatever the folder
// gives.
std::vector<fs::path> brokenCopies(const fs::path& dir) {
    static const std::regex dated(R"(prefs\.sqlite3\.broken-\d{8}-\d{6}(-\d+)?)");
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (std::regex_match(e.path().filename().string(), dated)) out.push_back(e.path());
    }
    return out;
}

// Returns the permission bits without the file type. A failed stat gives 0xFFFF, which lies above
// the mask 07777 and so cannot equal a mode a test expects.
unsigned mode(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xFFFF;
}

// A connection of our own, standing for another tool or process.
struct RawDb {
    sqlite3* db = nullptr;
    // Creates the file when it is missing. SQLite reads it lazily and the result is not looked at
    // here, so trouble with the file appears at the first statement.
    explicit RawDb(const fs::path& file) {
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    // sqlite3_close refuses while a statement is still open, which is why text and put finalize
    // theirs before returning. If this was the last connection in WAL mode, closing also folds the
    // log into the main file, unless the connection was told not to.
    ~RawDb() { sqlite3_close(db); }
    // Runs one or more statements separated by semicolons. A failure is fatal for this function,
    // but the calling test runs on unless it checks for itself.
    void exec(const char* sql) {
        char* err = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    }
    std::string text(const char* sql, const char* key = nullptr) {
        sqlite3_stmt* s = nullptr;
        std::string out = "<error>";
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK) {
            if (key) sqlite3_bind_text(s, 1, key, -1, SQLITE_TRANSIENT);
            const int rc = sqlite3_step(s);
            if (rc == SQLITE_ROW) {
                const auto* t = sqlite3_column_text(s, 0);
                out = t ? reinterpret_cast<const char*>(t) : "<null>";
            } else if (rc == SQLITE_DONE) {
                out = "<none>";
            }
        }
        // Finalizing also ends the read that the statement began. A connection kept open through a
        // test therefore sees commits made later, not an old snapshot. A null statement, left by a
        // failed prepare, is accepted.
        sqlite3_finalize(s);
        return out;
    }
    // Inserts a row whose value the binder sets as parameter 2.
    void put(const char* key, const std::function<void(sqlite3_stmt*)>& bindValue) {
        sqlite3_stmt* s = nullptr;
        // The insert names no columns, so it fits a table of exactly two. Any type can be bound to
        // the second, which is how a test plants rows that the store's own setters cannot write.
        ASSERT_EQ(
            sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs VALUES (?1, ?2)", -1, &s, nullptr),
            SQLITE_OK);
        sqlite3_bind_text(s, 1, key, -1, SQLITE_TRANSIENT);
        // The binder runs after the key is bound and before the step, so whatever it binds without
        // a copy has to stay alive until the step below is done.
        bindValue(s);
        EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
        sqlite3_finalize(s);
    }
};

// Counts every call SQLite makes on any file while it is the default VFS, so
// a test can see whether an operation touched the disk at all.
namespace io {
// Goes up at opens, deletes, access checks and each wrapped file method. Tests set it to zero
// right before the part they measure.
std::atomic<long> calls{0};
// Counts xSync alone; a sync raises calls as well. It separates a commit forced to disk from
// ordinary reads and writes.
std::atomic<long> syncs{0};
// The VFS that does the real work. It is a global because the wrappers become plain C function
// pointers and can capture nothing; it is set before they are registered.
sqlite3_vfs* real = nullptr;

// What SQLite sees as one open file. SQLite allocates the block and treats its start as an
// sqlite3_file, so base has to stay the first member. The real file's own structure follows
// directly in the same block, and inner points at it.
struct File {
    sqlite3_file base;
    sqlite3_file* inner;
};
// Goes from the wrapper to the real file. The cast holds because base sits at offset zero of File.
sqlite3_file* in(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->inner;
}
// Gives the real file's method table, for the wrappers to forward to with in(f) as the file.
const sqlite3_io_methods* m(sqlite3_file* f) {
    return in(f)->pMethods;
}

// Each entry counts and then forwards, with the comma operator passing on the real result. Version
// 3 promises SQLite the shared-memory methods, which WAL mode needs, and the fetch pair, so the
// real VFS must offer them too. A method added here has to forward in(f), not f, since the real
// code expects its own structure.
const sqlite3_io_methods methods = {
    .iVersion = 3,
    .xClose = [](sqlite3_file* f) { return ++calls, m(f)->xClose(in(f)); },
    .xRead = [](sqlite3_file* f, void* b, int n,
                sqlite3_int64 o) { return ++calls, m(f)->xRead(in(f), b, n, o); },
    .xWrite = [](sqlite3_file* f, const void* b, int n,
                 sqlite3_int64 o) { return ++calls, m(f)->xWrite(in(f), b, n, o); },
    .xTruncate = [](sqlite3_file* f,
                    sqlite3_int64 s) { return ++calls, m(f)->xTruncate(in(f), s); },
    .xSync = [](sqlite3_file* f, int fl) { return ++calls, ++syncs, m(f)->xSync(in(f), fl); },
    .xFileSize = [](sqlite3_file* f,
                    sqlite3_int64* s) { return ++calls, m(f)->xFileSize(in(f), s); },
    .xLock = [](sqlite3_file* f, int l) { return ++calls, m(f)->xLock(in(f), l); },
    .xUnlock = [](sqlite3_file* f, int l) { return ++calls, m(f)->xUnlock(in(f), l); },
    .xCheckReservedLock = [](sqlite3_file* f,
                             int* r) { return ++calls, m(f)->xCheckReservedLock(in(f), r); },
    .xFileControl = [](sqlite3_file* f, int op,
                       void* a) { return ++calls, m(f)->xFileControl(in(f), op, a); },
    .xSectorSize = [](sqlite3_file* f) { return ++calls, m(f)->xSectorSize(in(f)); },
    .xDeviceCharacteristics =
        [](sqlite3_file* f) { return ++calls, m(f)->xDeviceCharacteristics(in(f)); },
    .xShmMap = [](sqlite3_file* f, int pg, int sz, int ext,
                  void volatile** p) { return ++calls, m(f)->xShmMap(in(f), pg, sz, ext, p); },
    .xShmLock = [](sqlite3_file* f, int o, int n,
                   int fl) { return ++calls, m(f)->xShmLock(in(f), o, n, fl); },
    .xShmBarrier = [](sqlite3_file* f) { ++calls, m(f)->xShmBarrier(in(f)); },
    .xShmUnmap = [](sqlite3_file* f, int d) { return ++calls, m(f)->xShmUnmap(in(f), d); },
    .xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n,
                 void** p) { return ++calls, m(f)->xFetch(in(f), o, n, p); },
    .xUnfetch = [](sqlite3_file* f, sqlite3_int64 o,
                   void* p) { return ++calls, m(f)->xUnfetch(in(f), o, p); },
};

// SQLite keeps a pointer to this structure while it is registered, so it lives in static storage;
// Counting fills it in.
sqlite3_vfs vfs;

int openFile(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    ++calls;
    auto* file = reinterpret_cast<File*>(f);
    // One File past the start is the first byte after the wrapper. With 8-byte pointers the
    // wrapper takes 16 bytes, so the real structure starts at offset 16, in the room that szOsFile
    // reserved.
    file->inner = reinterpret_cast<sqlite3_file*>(file + 1);
    const int rc = real->xOpen(real, name, file->inner, flags, outFlags);
    // SQLite calls xClose on a file whose method table is set, even after a failed open. Leaving
    // it null on failure keeps the wrappers from being called on a file that is not there.
    f->pMethods = rc == SQLITE_OK && file->inner->pMethods ? &methods : nullptr;
    return rc;
}

// Makes the counting VFS the default for its lifetime. A connection picks its VFS when it opens,
// so this object must exist before the store does, and must outlive it because the store's files
// go on calling these wrappers until they close.
struct Counting {
    Counting() {
        real = sqlite3_vfs_find(nullptr);
        // Starting from a copy keeps the real functions for whatever is not replaced below, such
        // as path handling, randomness and time. Calls to those are not counted.
        vfs = *real;
        vfs.pNext = nullptr;
        // SQLite looks a VFS up by name, so the copy needs one of its own beside the real one.
        vfs.zName = "surati-counting";
        // SQLite allocates this many bytes per open file, so it must cover the wrapper and the
        // real structure behind it; openFile relies on that.
        vfs.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
        vfs.xOpen = openFile;
        vfs.xDelete = [](sqlite3_vfs*, const char* n, int s) {
            return ++calls, real->xDelete(real, n, s);
        };
        vfs.xAccess = [](sqlite3_vfs*, const char* n, int fl, int* r) {
            return ++calls, real->xAccess(real, n, fl, r);
        };
        // The 1 makes it the default, which is what a connection opened without a VFS name gets,
        // RawDb's included.
        sqlite3_vfs_register(&vfs, 1);
    }
    ~Counting() {
        // The real VFS becomes the default again before the counting one is taken out, so the
        // choice of the next default is not left to SQLite. Registering a VFS a second time is
        // allowed.
        sqlite3_vfs_register(real, 1);
        sqlite3_vfs_unregister(&vfs);
    }
};
}  // namespace io

// Runs `body` in a child process without root's power over file modes (as
// nobody when the tests run as root), since permission faults are invisible
// to root. Gtest failures inside are printed by the child and fail the test.
void withoutRoot(const fs::path& dir, const std::function<void()>& body) {
    // The child gets a copy of the memory, so the body can use what the caller captured, but
    // nothing it changes comes back. Its checks have to be made inside the body.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::geteuid() == 0) {
            std::error_code ec;
            // The child must own the folder and its files, or the owner bits that the tests set
            // would not be the ones applied to it.
            if (::chown(dir.c_str(), 65534, 65534) != 0) {  // then the run meets root's folder
            }
            for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
                // lchown changes a link itself and not what it points to, so nothing outside the
                // folder changes hands.
                if (::lchown(e.path().c_str(), 65534, 65534) != 0) continue;
            }
            // The group goes first: once the user id is dropped, the process may no longer change
            // its group. Status 3 tells this failure from a failed check, which gives 1.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        }
        // Stores made in the body are closed when it returns. The child then leaves through _exit,
        // which runs no destructors of the caller, so the TempDir stays for the parent to inspect
        // and remove.
        body();
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the child's failures above";
}

// Forks a child that opens the store in `dir` and calls `writeOne` for i = 1,
// 2, ..., reporting each i once it has returned; kills it with SIGKILL once
// `wanted` were reported and `delay` has passed, and sets `last` to the last
// i reported. The kill lands anywhere: between writes or inside one.
void killWhileWriting(const TempDir& dir, int wanted, std::chrono::microseconds delay,
                      const std::function<void(SqlitePrefs&, int)>& writeOne, int& last) {
    // The pipe carries each finished i as a raw int. So small a write to a pipe is not split, so a
    // read gets a whole number or the end of the stream.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(pipeFds[0]);
        std::ostringstream log;
        // The store is opened after the fork because an SQLite connection must not be carried from
        // one process into another.
        auto store = SqlitePrefs::open(dir.path, log);
        // An early exit closes the pipe, so the parent's read ends at once, and its check for
        // death by SIGKILL then reports the status.
        if (!store->durable()) ::_exit(2);
        for (int i = 1;; ++i) {
            writeOne(*store, i);
            // The report follows the return of writeOne, so the number is a lower bound: the file
            // can already hold i + 1 when the last report says i.
            if (::write(pipeFds[1], &i, sizeof i) != sizeof i) ::_exit(3);
        }
    }
    ::close(pipeFds[1]);
    // The result goes out through a reference since the ASSERT macros need a function returning
    // void. The parent has closed its own write end by now; with that still open, the reads below
    // would not see the end of the stream when the child dies.
    last = 0;
    // Stops at the wanted count, or at the end of the stream if the child died early.
    for (int got; last < wanted && ::read(pipeFds[0], &got, sizeof got) == sizeof got;) last = got;
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    // Collects what was reported during the delay and before the kill took effect. The loop ends
    // when the dead child's end of the pipe is closed, so last is then the final report.
    for (int got; ::read(pipeFds[0], &got, sizeof got) == sizeof got;) last = got;
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child that exited by itself, with 2 for a store that is not durable or 3 for a failed
    // report, has not tested a kill and fails here.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    ASSERT_GE(last, wanted);
}

// Opens the store again and checks that this was uneventful: no log line, and writes still go to
// disk. Used as a temporary, the returned store closes at the end of the statement.
std::unique_ptr<SqlitePrefs> reopen(const TempDir& dir) {
    std::ostringstream log;
    auto store = SqlitePrefs::open(dir.path, log);
    EXPECT_EQ(log.str(), "") << "a healthy store reopens silently";
    EXPECT_TRUE(store->durable());
    return store;
}

// --- Values -----------------------------------------------------------------

TEST(SqlitePrefsValues, EveryKindOfValueSurvivesReopen) {
    TempDir dir;
    // Values at the edges of what can be stored: both ends of int, empty text, text with a quote
    // that would break SQL built by joining strings, and keys outside ASCII. Strings with a zero
    // byte are given a length, since a plain literal would end at that byte.
    const std::map<std::string, PrefValue> values = {
        {"openings", 0},  // zero is stored, not the same as absent
        {"max", INT_MAX},
        {"min", INT_MIN},
        {"word", std::string("სურათი")},
        {"empty", std::string()},
        {"nul", std::string("a\0b", 3)},
        {"quote", std::string("'); DROP TABLE prefs; --")},
        {"სიტყვა", std::string("ქართული")},
        {std::string("k\0ey", 4), 7},
    };
    std::map<std::string, PrefValue> expected = values;
    // Written first as 5 and then as "five" below, so the later write has to replace the type
    // along with the value.
    expected["retyped"] = std::string("five");
    {
        std::ostringstream log;
        auto store = SqlitePrefs::open(dir.path, log);
        EXPECT_EQ(log.str(), "");
        ASSERT_TRUE(store->durable());
        for (const auto& [key, value] : values) {
            if (const int* i = std::get_if<int>(&value)) {
                store->setInt(key, *i);
            } else {
                store->setString(key, std::get<std::string>(value));
            }
        }
        store->setInt("retyped", 5);
        store->setString("retyped", "five");
        store->setInt("gone", 1);
        store->remove("gone");
        // Compared once from the open store and again after the reopen, so a failure shows whether
        // the value was lost in memory or on disk.
        EXPECT_EQ(store->all(), expected);
    }
    auto store = reopen(dir);
    EXPECT_EQ(store->all(), expected);
    EXPECT_FALSE(store->has("gone"));
    store.reset();

    RawDb raw(dir.file());
    // WAL mode is recorded in the file itself, so a new connection reports it without asking for
    // it.
    EXPECT_EQ(raw.text("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(raw.text("PRAGMA user_version"), "1");
    // typeof gives the storage class. It shows that a number is kept as a number and not as its
    // digits, which a read as text could not tell.
    EXPECT_EQ(raw.text("SELECT typeof(value) FROM prefs WHERE key = ?1", "max"), "integer");
    EXPECT_EQ(raw.text("SELECT typeof(value) FROM prefs WHERE key = ?1", "word"), "text");
    EXPECT_EQ(raw.text("SELECT count(*) FROM prefs WHERE key = ?1", "gone"), "0");
}

TEST(SqlitePrefsValues, AbsentKeysAndOtherTypesReadAsEmpty) {
    TempDir dir;
    {
        std::ostringstream log;
        auto store = SqlitePrefs::open(dir.path, log);
        EXPECT_EQ(store->getInt("none"), 0);
        EXPECT_EQ(store->getString("none"), "");
        EXPECT_FALSE(store->has("none"));
        store->setInt("int", 12);
        store->setString("text", "12");
    }
    {
        // Rows the game never writes, as another tool or a later version might.
        RawDb raw(dir.file());
        raw.put("real", [](sqlite3_stmt* s) { sqlite3_bind_double(s, 2, 1.5); });
        raw.put("blob",
                [](sqlite3_stmt* s) { sqlite3_bind_blob(s, 2, "\x01\x02", 2, SQLITE_STATIC); });
        raw.put("null", [](sqlite3_stmt* s) { sqlite3_bind_null(s, 2); });
        // 1LL << 40 is 1099511627776, far past INT_MAX, so the row is an integer to SQLite but
        // fits no int here.
        raw.put("huge", [](sqlite3_stmt* s) { sqlite3_bind_int64(s, 2, 1LL << 40); });
        // 0xC3 opens a two-byte UTF-8 sequence, and "(" is no continuation byte, so the text is
        // malformed from its first byte.
        raw.put("mangled",
                [](sqlite3_stmt* s) { sqlite3_bind_text(s, 2, "\xc3(", 2, SQLITE_STATIC); });
        // The byte 0xFF occurs nowhere in UTF-8, so here the key is the malformed part while the
        // value is plain text.
        raw.put("\xff", [](sqlite3_stmt* s) { sqlite3_bind_text(s, 2, "x", 1, SQLITE_STATIC); });
    }
    // Present means readable as an int or a string, not that a row exists: five of these rows are
    // in the table and still count as absent. "text" holds the digits 12 yet reads as 0, since no
    // conversion between types is made.
    const struct {
        const char* key;
        int asInt;
        const char* asString;
        bool present;
    } cases[] = {
        {"int", 12, "", true},  {"text", 0, "12", true},   {"real", 0, "", false},
        {"blob", 0, "", false}, {"null", 0, "", false},    {"huge", 0, "", false},
        {"none", 0, "", false}, {"mangled", 0, "", false}, {"\xff", 0, "", false},
    };
    {
        auto store = reopen(dir);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.key);
            EXPECT_EQ(store->getInt(c.key), c.asInt);
            EXPECT_EQ(store->getString(c.key), c.asString);
            EXPECT_EQ(store->has(c.key), c.present);
        }
        // Of the eight rows in the file, "int" and "text" remain.
        EXPECT_EQ(store->all().size(), 2u);
        // The description shows the bad byte as the four characters \xc3 and leaves the readable
        // "(" alone, so the message itself is plain text.
        EXPECT_EQ(store->damaged("mangled"), "text that is no UTF-8 '\\xc3('");
        EXPECT_EQ(store->damaged("\xff"), "a key that is no UTF-8");
        store->setInt("real", 3);  // the game's write replaces a foreign row
    }
    // This store is a temporary and is closed by the end of the line, before the raw connection
    // below opens.
    EXPECT_EQ(reopen(dir)->getInt("real"), 3);
    RawDb raw(dir.file());
    EXPECT_EQ(raw.text("SELECT typeof(value) FROM prefs WHERE key = ?1", "blob"), "blob")
        << "rows the game cannot read are left alone";
}

// The in-memory store the tests use and the store on disk read alike: they
// share one read side.
TEST(SqlitePrefsValues, TheMemoryStoreReadsAsTheDiskStoreDoes) {
    TempDir dir;
    std::ostringstream log;
    std::unique_ptr<platform::Prefs> disk = SqlitePrefs::open(dir.path, log);
    std::unique_ptr<platform::Prefs> memory = std::make_unique<platform::MemoryPrefs>();
    // The same calls go to both stores through the shared base type, leaving the stored data as
    // the one thing that could differ.
    for (platform::Prefs* store : {disk.get(), memory.get()}) {
        store->setInt("count", 7);
        store->setString("word", "ხე");
        store->setInt("gone", 1);
        store->remove("gone");
    }
    for (const char* key : {"count", "word", "gone", "none"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(memory->getInt(key), disk->getInt(key));
        EXPECT_EQ(memory->getString(key), disk->getString(key));
        EXPECT_EQ(memory->has(key), disk->has(key));
    }
    EXPECT_EQ(memory->all(), disk->all());
    // These two fix the actual answers. The comparisons above would also pass if both stores were
    // wrong in the same way.
    EXPECT_EQ(disk->getString("count"), "") << "an int read as a string is empty";
    EXPECT_EQ(disk->getInt("word"), 0) << "a string read as an int is 0";
}

// --- Cost and durability ----------------------------------------------------

TEST(SqlitePrefsDisk, UnchangedWriteTouchesNoFileAndChangedWriteSyncs) {
    TempDir dir;
    // Declared before the store, so the store opens through it and is destroyed before it.
    io::Counting counting;
    std::ostringstream log;
    auto store = SqlitePrefs::open(dir.path, log);
    ASSERT_TRUE(store->durable());
    store->setInt("openings", 1);
    store->setString("word", "ხე");
    store->setInt("five", 5);

    // Opening the store and the first writes have used files too; the count starts over so that it
    // covers the loop alone.
    io::calls = 0;
    // 3000 calls that ask for what is already so: two equal writes and the removal of a missing
    // key in each round. Even one file call would make the count differ from zero.
    for (int frame = 0; frame < 1000; ++frame) {
        store->setInt("openings", 1);
        store->setString("word", "ხე");
        store->remove("absent");
    }
    EXPECT_EQ(io::calls, 0) << "rewriting held values must not reach SQLite's files";

    io::calls = io::syncs = 0;
    store->setInt("openings", 2);
    EXPECT_GT(io::calls, 0);
    // The commit is what makes the value survive a power cut, so at least one sync has to fall
    // between the reset and the setter's return.
    EXPECT_GE(io::syncs, 1) << "a change must be synced before the setter returns";

    io::calls = 0;
    store->setString("five", "5");  // same text, other type: a real change
    EXPECT_GT(io::calls, 0);
    io::calls = 0;
    store->remove("five");
    EXPECT_GT(io::calls, 0);
}

TEST(SqlitePrefsDisk, WriteSurvivesSigkillRightAfterItReturns) {
    TempDir dir;
    int last = 0;
    // With no delay the kill follows the hundredth report as closely as the scheduler allows.
    killWhileWriting(
        dir, 100, {},
        [](SqlitePrefs& store, int i) {
            // Two separate writes, not one step, so a kill between them can leave openings at last
            // + 1 while word is still at last. That is why the two are checked on their own below.
            store.setInt("openings", i);
            store.setString("word", std::to_string(i));
        },
        last);
    // A failed ASSERT returns from the helper but not from this test, so it is passed on by hand
    // before last is used.
    if (HasFatalFailure()) return;

    // The kill may land between a setter returning and the report, never
    // before a returned change is on disk.
    {
        auto store = reopen(dir);
        const int openings = store->getInt("openings");
        EXPECT_TRUE(openings == last || openings == last + 1) << openings << " vs " << last;
        const std::string word = store->getString("word");
        EXPECT_TRUE(word == std::to_string(last) || word == std::to_string(last + 1)) << word;
    }
    EXPECT_EQ(RawDb(dir.file()).text("PRAGMA integrity_check"), "ok");
}

TEST(SqlitePrefsSteps, WritesOfAStepLandTogetherAtTheOutermostEnd) {
    TempDir dir;
    io::Counting counting;
    std::ostringstream log;
    auto store = SqlitePrefs::open(dir.path, log);
    store->setInt("cell", 1);
    RawDb other(dir.file());
    // Reads through a second connection, which sees committed data and none of the store's memory.
    // It therefore tells whether a write has landed, while the store's getters tell what the game
    // sees.
    const auto stored = [&](const char* key) {
        return other.text("SELECT value FROM prefs WHERE key = ?1", key);
    };
    // Syncs are counted here and not calls, since the reads through the other connection pass
    // through the counting VFS as well.
    io::syncs = 0;
    {
        platform::PrefsStep step(*store);
        store->setInt("cell", 0);
        {
            platform::PrefsStep inner(*store);
            store->setInt("openings", 4);
            store->remove("absent");
        }
        // The inner step has ended by now, and its write is still invisible outside; the end of
        // the outer step commits it.
        EXPECT_EQ(stored("openings"), "<none>") << "an inner step lands with the outer one";
        store->setString("word", "ხე");
        EXPECT_EQ(store->getInt("openings"), 4) << "reads see the step's writes at once";
        EXPECT_EQ(stored("cell"), "1");
        EXPECT_EQ(io::syncs, 0) << "nothing reaches the disk inside a step";
    }
    // The outer step ended with the brace above, so its three changes should now be visible to the
    // other connection together.
    EXPECT_EQ(stored("cell"), "0");
    EXPECT_EQ(stored("openings"), "4");
    EXPECT_EQ(stored("word"), "ხე");
    EXPECT_GE(io::syncs, 1);
    // Keeps the count as it stands, so the next step can be shown to add nothing to it.
    const long afterOne = io::syncs;
    {
        platform::PrefsStep unchanged(*store);
        store->setInt("cell", 0);
    }
    EXPECT_EQ(io::syncs, afterOne) << "a step that changed nothing commits nothing";
    store->setInt("outside", 1);
    EXPECT_EQ(stored("outside"), "1") << "outside a step a write lands at once";
}

// A kill anywhere, over and over, while each step writes two keys: the file
// holds both of a step or neither, never one.
TEST(SqlitePrefsSteps, StepSurvivesSigkillWholeOrNotAtAll) {
    // The fixed seed repeats the same counts and delays from run to run. The exact instant of each
    // kill still depends on the scheduler.
    std::mt19937 rng(13);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        TempDir dir;
        // From 5 to 44 reported steps; together with the delay of 0 to 2999 microseconds below,
        // this spreads the kills over different points of a step.
        const int wanted = 5 + static_cast<int>(rng() % 40);
        int last = 0;
        killWhileWriting(
            dir, wanted, std::chrono::microseconds(rng() % 3000),
            [](SqlitePrefs& store, int i) {
                platform::PrefsStep step(store);
                store.setInt("openings", i);
                store.setString("word", std::to_string(i));
            },
            last);
        if (HasFatalFailure()) return;
        auto store = reopen(dir);
        const int openings = store->getInt("openings");
        // Both keys get the same number in a step, so unequal numbers would mean that half of one
        // was stored. At least five steps were reported, so the keys exist.
        EXPECT_EQ(store->getString("word"), std::to_string(openings)) << "half a step stored";
        EXPECT_TRUE(openings == last || openings == last + 1) << openings << " vs " << last;
    }
}

// The fold a checkpoint asks for waits for the game to rest: the step a
// player waits on only commits.
TEST(SqlitePrefsSteps, CheckpointLeavesTheMainFileAloneUpToDateOnceTheGameRests) {
    // A copy of the main file lacks what is still in the log. Levels 1 and 2 are committed there
    // first, so the copy has no level and reads 0; only after a checkpoint was asked for and a
    // rest came does it read 2.
    const struct {
        const char* name;
        bool asked, rested;
        int backedUp;  // the level a copy of the main file alone holds
    } cases[] = {{"without a checkpoint, at rest", false, true, 0},
                 {"with a checkpoint, before the rest", true, false, 0},
                 {"with a checkpoint, at rest", true, true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir, backup;
        std::ostringstream log;
        auto store = SqlitePrefs::open(dir.path, log);
        store->setInt("level", 1);
        {
            platform::PrefsStep step(*store);
            store->setInt("level", 2);
            if (c.asked) store->checkpoint();
            store->rest();  // inside a step: nothing
        }
        // The wish made inside the step outlives the step and the rest call in it, and remains
        // until a rest outside.
        EXPECT_EQ(store->restWanted(), c.asked);
        if (c.rested) store->rest();
        // Once a rest has run, nothing may be left waiting; in the row without a rest this holds
        // by itself.
        EXPECT_FALSE(store->restWanted() && c.rested);
        // A backup of the main file alone, taken while the game runs.
        fs::copy_file(dir.file(), backup.file());
        std::ostringstream quiet;
        // The copied folder has no log beside the file, so this store can see nothing but what was
        // folded in.
        EXPECT_EQ(SqlitePrefs::open(backup.path, quiet)->getInt("level"), c.backedUp);
        // And the store itself holds every step, folded or not.
        store->setInt("level", 3);
        store.reset();
        EXPECT_EQ(reopen(dir)->getInt("level"), 3);
    }
}

// --- Damaged files ----------------------------------------------------------

// A real store file with enough rows to span many pages; `kept` of them stay,
// the rest go to the free list.
void makeFilledStore(const TempDir& dir, int kept = 300) {
    std::ostringstream log;
    // The store closes when this function returns, which folds the log into the main file. The
    // callers damage or restrict that file and count on the rows being in it.
    auto store = SqlitePrefs::open(dir.path, log);
    // 300 values of 200 bytes come to 60000 bytes of text, far more than one page. The row "word3"
    // later serves as the sign that the old progress was read.
    for (int i = 0; i < 300; ++i)
        store->setString("word" + std::to_string(i), std::string(200, 'x'));
    // Deleting rows empties whole pages, and SQLite links these into the free list instead of
    // shortening the file.
    for (int i = kept; i < 300; ++i) store->remove("word" + std::to_string(i));
}

// SQLite stores the numbers in its file header with the high byte first. The bytes 0x10 0x00 give
// 0x10 * 256 + 0 = 4096. The cast keeps a byte of 0x80 or more from turning negative, and a width
// of up to 4 fits the result.
unsigned bigEndian(const std::string& bytes, std::size_t at, int width) {
    unsigned v = 0;
    for (int i = 0; i < width; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

TEST(SqlitePrefsRecovery, DamagedFileIsMovedAsideAndANewStoreStarts) {
    const struct {
        const char* name;
        std::function<void(const TempDir&)> damage;
        const char* found;
    } cases[] = {
        {"random bytes",
         [](const TempDir& d) {
             // A fixed seed yields the same bytes each time. They do not begin with the text that
             // marks an SQLite file, so this is no database at all rather than a damaged one.
             std::mt19937 rng(7);
             std::string bytes(8192, '\0');
             for (char& c : bytes) c = static_cast<char>(rng());
             writeBytes(d.file(), bytes);
         },
         "is not a database"},
        {"truncated",
         [](const TempDir& d) {
             makeFilledStore(d);
             // The header stays whole and still states the old number of pages, while the file now
             // has six tenths of its length.
             fs::resize_file(d.file(), fs::file_size(d.file()) * 6 / 10);
         },
         "is damaged"},
        {"cut inside the header",
         [](const TempDir& d) {
             makeFilledStore(d);
             // An SQLite header takes 100 bytes, so this leaves half of one.
             fs::resize_file(d.file(), 50);
         },
         "is damaged"},
        {"garbled page",
         [](const TempDir& d) {
             makeFilledStore(d);
             std::string bytes = readBytes(d.file());
             // Overwrites 2000 bytes and leaves the header alone. With 4096-byte pages, offset
             // 8192 is the start of the third page.
             for (std::size_t i = 8192; i < 10192; ++i) bytes[i] = static_cast<char>(i * 31);
             writeBytes(d.file(), bytes);
         },
         "is damaged"},
        {"broken free list",  // every row still reads; only a full check sees it
         [](const TempDir& d) {
             makeFilledStore(d, 10);
             std::string bytes = readBytes(d.file());
             // In the SQLite file format the page size is the two bytes at offset 16, and the
             // number of the first free-list page is the four bytes at offset 32.
             const unsigned pageSize = bigEndian(bytes, 16, 2);
             const unsigned trunk = bigEndian(bytes, 32, 4);
             // Zero would mean that there is no free list, and page 1 holds the header. Either way
             // the edit below would not damage what this case is about.
             ASSERT_GT(trunk, 1u);
             // One leaf, pointing far past the end of the file.
             const std::string leaf("\0\0\0\0\0\0\0\1\0\x01\x86\x9f", 12);
             // Pages are counted from 1, so page n starts at (n - 1) * pageSize. The length stays
             // the same, as twelve bytes replace twelve.
             bytes.replace((trunk - 1) * pageSize, leaf.size(), leaf);
             writeBytes(d.file(), bytes);
         },
         "is damaged"},
        {"a directory",
         [](const TempDir& d) {
             fs::create_directory(d.file());
             writeBytes(d.file() / "inside", "kept");
         },
         "is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.damage(dir);
        const bool wasDir = fs::is_directory(dir.file());
        // Taken before the store opens, so that the set put aside can be compared with the file as
        // it was found.
        const std::string before = wasDir ? "" : readBytes(dir.file());

        std::ostringstream log;
        auto store = SqlitePrefs::open(dir.path, log);
        const std::vector<fs::path> moved = brokenCopies(dir.path);
        ASSERT_EQ(moved.size(), 1u) << log.str();
        const std::vector<std::string> said = lines(log);
        // One line has to carry the whole story: what was found and where the old file went.
        ASSERT_EQ(said.size(), 1u) << log.str();
        EXPECT_NE(said[0].find(c.found), std::string::npos) << said[0];
        EXPECT_NE(said[0].find(moved[0].string()), std::string::npos) << said[0];
        // The set is a folder holding the files under their own names.
        if (wasDir) {
            EXPECT_EQ(readBytes(moved[0] / "prefs.sqlite3" / "inside"), "kept");
        } else {
            EXPECT_EQ(readBytes(moved[0] / "prefs.sqlite3"), before)
                << "the old file must be kept as found";
        }

        ASSERT_TRUE(store->durable());
        EXPECT_TRUE(store->all().empty());
        // The store that replaced the damaged one must be a working one: it takes a write, keeps
        // it over a reopen, and is not itself set aside.
        store->setInt("openings", 4);
        store.reset();
        EXPECT_EQ(reopen(dir)->getInt("openings"), 4);
        EXPECT_EQ(brokenCopies(dir.path).size(), 1u);
    }
}

TEST(SqlitePrefsRecovery, EmptyFileIsANewStoreAndSaysSo) {
    TempDir dir;
    // SQLite takes a file of zero bytes for a new, empty database, so it raises no error of its
    // own about it.
    writeBytes(dir.file(), "");
    {
        std::ostringstream log;
        auto store = SqlitePrefs::open(dir.path, log);
        ASSERT_EQ(lines(log).size(), 1u) << log.str();
        EXPECT_NE(log.str().find("was empty"), std::string::npos) << log.str();
        ASSERT_TRUE(store->durable());
        store->setString("word", "მზე");
    }
    EXPECT_EQ(reopen(dir)->getString("word"), "მზე");
    // There was nothing to keep in an empty file, so no set may appear.
    EXPECT_TRUE(brokenCopies(dir.path).empty());
}

TEST(SqlitePrefsRecovery, StoreFromANewerVersionIsSetAsideUntouched) {
    TempDir dir;
    {
        RawDb raw(dir.file());
        // Keep the newer data in the -wal, as a crash would leave it.
        sqlite3_db_config(raw.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // WAL comes first, so that the table, the version and the row written after it go to the
        // log.
        raw.exec("PRAGMA journal_mode = WAL");
        raw.exec("CREATE TABLE prefs (key TEXT PRIMARY KEY, value, changed INTEGER)");
        // The store marks its own files with 1, so 7 stands for a later layout; the third column
        // above is part of that.
        raw.exec("PRAGMA user_version = 7");
        raw.exec("INSERT INTO prefs VALUES ('openings', 41, 0)");
    }
    const fs::path wal = dir.path / "prefs.sqlite3-wal";
    ASSERT_GT(fs::file_size(wal), 0u);
    // Both files are read before the store opens. Equal bytes afterwards show that it looked at
    // the version without folding the log or writing to either.
    const std::string mainBefore = readBytes(dir.file());
    const std::string walBefore = readBytes(wal);

    std::ostringstream log;
    auto store = SqlitePrefs::open(dir.path, log);
    const std::vector<std::string> said = lines(log);
    ASSERT_EQ(said.size(), 1u) << log.str();
    EXPECT_NE(said[0].find("newer version"), std::string::npos) << said[0];
    EXPECT_TRUE(store->durable());
    EXPECT_EQ(store->getInt("openings"), 0);
    store.reset();

    const std::vector<fs::path> moved = brokenCopies(dir.path);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(readBytes(moved[0] / "prefs.sqlite3"), mainBefore);
    EXPECT_EQ(readBytes(moved[0] / "prefs.sqlite3-wal"), walBefore);
    EXPECT_FALSE(fs::exists(dir.path / "prefs.sqlite3-wal.broken")) << "nothing left behind";
    // Opened after the bytes were compared, since opening may itself change the files. SQLite
    // finds a log by adding "-wal" to the file's name, so version 7 and the value 41 come back
    // only if the two kept their names and stayed together.
    RawDb old(moved[0] / "prefs.sqlite3");
    EXPECT_EQ(old.text("PRAGMA user_version"), "7");
    EXPECT_EQ(old.text("SELECT value FROM prefs WHERE key = ?1", "openings"), "41");
}

// What cannot be written is not damaged: it is never moved aside, and what
// can be read is played on from, in memory.
TEST(SqlitePrefsRecovery, FileOutOfReachIsNeverSetAsideAndPlayGoesOnFromMemory) {
    // Rows differ in what can still be read. progressRead says whether the old rows are available
    // in memory, and said is a part of the single log line expected.
    const struct {
        const char* name;
        std::function<void(const TempDir&)> setUp;
        const char* dataDir;  // under the temporary folder
        bool progressRead;
        const char* said;
    } cases[] = {
        {"unreadable file",
         [](const TempDir& d) {
             makeFilledStore(d);
             fs::permissions(d.file(), fs::perms::none);
         },
         "", false, "cannot be read"},
        {"file read-only (0400) in a writable folder",
         [](const TempDir& d) {
             makeFilledStore(d);
             fs::permissions(d.file(), fs::perms::owner_read);
         },
         "", true, "will not be kept"},
        {"file and folder read-only",
         [](const TempDir& d) {
             makeFilledStore(d);
             fs::permissions(d.file(), fs::perms::owner_read);
             // Read and execute without write: the files can be found and opened, but nothing can
             // be created beside them, neither a log nor its index.
             fs::permissions(d.path, fs::perms::owner_read | fs::perms::owner_exec);
         },
         "", true, "will not be kept"},
        {"damaged file in a read-only folder",
         [](const TempDir& d) {
             writeBytes(d.file(), "not a database at all, and long enough to tell");
             fs::permissions(d.path, fs::perms::owner_read | fs::perms::owner_exec);
         },
         "", false, "memory"},
        {"read-only folder",
         [](const TempDir& d) {
             fs::permissions(d.path, fs::perms::owner_read | fs::perms::owner_exec);
         },
         "", false, "memory"},
        {"folder is a file", [](const TempDir& d) { writeBytes(d.path / "plain", "x"); }, "plain",
         false, "memory"},
        // A kill left the last changes in the log, and its index cannot be
        // made here: the file alone is read.
        {"read-only folder whose log holds the last changes, with no index",
         [](const TempDir& d) {
             makeFilledStore(d);
             {
                 RawDb raw(d.file());
                 // As the last connection, this one would fold the log on closing; with this set,
                 // the row "late" stays in the log alone.
                 sqlite3_db_config(raw.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
                 raw.exec("INSERT INTO prefs VALUES ('late', 1)");
             }
             ASSERT_GT(fs::file_size(d.path / "prefs.sqlite3-wal"), 0u);
             // The -shm file is the index to the log. SQLite builds it anew when it is missing,
             // which needs a folder that can be written.
             fs::remove(d.path / "prefs.sqlite3-shm");
             fs::permissions(d.path, fs::perms::owner_read | fs::perms::owner_exec);
         },
         "", true, "the last changes, in its log, could not be read"},
        {"a folder in the log's place",
         [](const TempDir& d) {
             makeFilledStore(d);
             fs::create_directory(d.path / "prefs.sqlite3-wal");
         },
         "", true, "the last changes, in its log, could not be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // An empty dataDir stands for the temporary folder itself; "plain" makes the store look
        // for its folder where a file is.
        const fs::path dataDir = *c.dataDir ? dir.path / c.dataDir : dir.path;
        c.setUp(dir);
        const bool hadFile = fs::is_regular_file(dir.file());
        const std::string before = hadFile ? readBytes(dir.file()) : "";
        // The store is opened and closed within the child, where the modes set above apply. The
        // parent then looks at what is left in the folder.
        withoutRoot(dir.path, [&] {
            std::ostringstream log;
            auto store = SqlitePrefs::open(dataDir, log);
            const std::vector<std::string> said = lines(log);
            ASSERT_EQ(said.size(), 1u) << log.str();
            EXPECT_FALSE(store->durable());
            EXPECT_NE(said[0].find(c.said), std::string::npos) << said[0];
            // "word3" is among the filled rows, so it shows whether the old progress was taken
            // into memory.
            EXPECT_EQ(store->has("word3"), c.progressRead) << said[0];
            store->setInt("openings", 3);
            EXPECT_EQ(store->getInt("openings"), 3);
            store->setInt("openings", 4);
            // The two writes above cannot be kept on disk, yet the line from the opening has to be
            // the last word on that.
            EXPECT_EQ(lines(log).size(), 1u) << "play goes on without more complaints";
        });
        EXPECT_TRUE(brokenCopies(dir.path).empty());
        if (hadFile) {
            // The folder comes before the file, since a file cannot be reached through a folder
            // that may not be searched.
            fs::permissions(dir.path, fs::perms::owner_all, fs::perm_options::add);
            fs::permissions(dir.file(), fs::perms::owner_read, fs::perm_options::add);
            EXPECT_EQ(readBytes(dir.file()), before) << "left exactly as found";
        }
    }
}

// Immutable (chattr +i): not even root may write it, so this runs as root.
TEST(SqlitePrefsRecovery, ImmutableFileIsPlayedFromAndNeverSetAside) {
    TempDir dir;
    makeFilledStore(dir);
    const std::string before = readBytes(dir.file());
    // Reads the file's flags, changes the one bit and writes the rest back as they were. It
    // returns false when opening fails or the file system or the user's rights do not allow it. A
    // read-only descriptor is enough, so the flag can be taken off again while the file refuses
    // writes.
    const auto setImmutable = [&](bool on) {
        const int fd = ::open(dir.file().c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        const bool ok = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                        ((flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL), true) &&
                        ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0) ::close(fd);
        return ok;
    };
    // GTEST_SKIP returns from the test, so nothing below runs without the flag in place.
    if (!setImmutable(true))
        GTEST_SKIP() << "this file system or user cannot make a file immutable";
    std::ostringstream log;
    auto store = SqlitePrefs::open(dir.path, log);
    EXPECT_EQ(lines(log).size(), 1u) << log.str();
    EXPECT_NE(log.str().find("will not be kept"), std::string::npos) << log.str();
    EXPECT_TRUE(store->has("word3")) << "the progress is read";
    EXPECT_FALSE(store->durable());
    store->setInt("openings", 1);
    store.reset();
    EXPECT_TRUE(brokenCopies(dir.path).empty());
    EXPECT_EQ(readBytes(dir.file()), before);
    // An immutable file cannot be unlinked, so the flag must go before TempDir cleans up. The
    // checks above are EXPECTs, which do not leave the test, so a failed one still gets here.
    setImmutable(false);
}

// A kill while a damaged store is set aside: the file and its log stay
// together wherever the kill leaves them, and the next start completes the
// move and says where the old store is. The states are the ones a kill leaves
// between the steps of the move, each with the record the game writes first.
TEST(SqlitePrefsRecovery, SettingAsideInterruptedByAKillKeepsTheFileWithItsLog) {
    // Different letters and lengths make the two files easy to tell apart, and neither is a
    // database.
    const std::string mainBytes(5000, 'm'), walBytes(3000, 'w');
    // Builds the starting point of each case: a store to be set aside, its log, and the record.
    // The record's first line names the target folder and its second gives the reason to report.
    const auto damagedStore = [&](const TempDir& d) {
        writeBytes(d.file(), mainBytes);
        writeBytes(d.path / "prefs.sqlite3-wal", walBytes);
        writeBytes(d.path / "prefs.sqlite3.setting-aside",
                   "prefs.sqlite3.broken-20260101-000000\nis not a database (file is not a "
                   "database)\n");
    };
    // A hard link gives one file a second name, so the data stays as long as one of the names
    // does. The states below are built from such pairs of names.
    const auto link = [](const fs::path& from, const fs::path& to) {
        ASSERT_EQ(::link(from.c_str(), to.c_str()), 0) << std::strerror(errno);
    };
    // The state in which the target folder is complete: both files have a name inside it and still
    // have their old ones.
    const auto named = [&](const TempDir& d) {
        const fs::path aside = d.path / "prefs.sqlite3.broken-20260101-000000";
        fs::create_directory(aside);
        link(d.file(), aside / "prefs.sqlite3");
        link(d.path / "prefs.sqlite3-wal", aside / "prefs.sqlite3-wal");
    };
    // The rows follow the order of the move: record, links in a ".partial" folder, the final
    // folder name, the old log name removed, then the old main name. The log's name goes before
    // the file's, so a log is not left behind without its file.
    const struct {
        const char* name;
        std::function<void(const TempDir&)> leave;  // after the damaged store is made
    } cases[] = {
        {"killed once the move was recorded", [](const TempDir&) {}},
        {"killed while linking into the new folder",
         [&](const TempDir& d) {
             fs::create_directory(d.path / "prefs.sqlite3.broken-20260101-000000.partial");
             link(d.file(), d.path / "prefs.sqlite3.broken-20260101-000000.partial/prefs.sqlite3");
         }},
        {"killed once the folder had its name", named},
        {"killed after the log had gone",
         [&](const TempDir& d) {
             named(d);
             fs::remove(d.path / "prefs.sqlite3-wal");
         }},
        {"killed after the move, before its line",
         [&](const TempDir& d) {
             named(d);
             fs::remove(d.path / "prefs.sqlite3-wal");
             fs::remove(d.file());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        damagedStore(dir);
        c.leave(dir);
        std::ostringstream log;
        auto store = SqlitePrefs::open(dir.path, log);
        EXPECT_TRUE(store->durable()) << log.str();
        // The write goes to the new store. It must not reach the set put aside, which is compared
        // with the original bytes below.
        store->setInt("openings", 2);
        store.reset();
        const std::vector<fs::path> aside = brokenCopies(dir.path);
        ASSERT_EQ(aside.size(), 1u) << "one set, set aside once";
        EXPECT_EQ(readBytes(aside[0] / "prefs.sqlite3"), mainBytes);
        EXPECT_EQ(readBytes(aside[0] / "prefs.sqlite3-wal"), walBytes) << "the log with its file";
        ASSERT_EQ(lines(log).size(), 1u) << log.str();
        // In the last case no old file is left to examine in its place, so this reason has to come
        // from the record.
        EXPECT_NE(log.str().find("is not a database"), std::string::npos) << log.str();
        EXPECT_NE(log.str().find("moved it to " + aside[0].string()), std::string::npos)
            << log.str();
        // The working folder and the record must be gone afterwards, or a later start would take
        // the move up again.
        for (const auto& e : fs::directory_iterator(dir.path)) {
            const std::string name = e.path().filename().string();
            EXPECT_FALSE(name.ends_with(".partial") || name.ends_with(".setting-aside")) << name;
        }
        // Opening once more is silent, so the finished move is neither repeated nor reported a
        // second time.
        EXPECT_EQ(reopen(dir)->getInt("openings"), 2) << "the new store is the one in use";
    }
}

// Only a move this program recorded is finished, and only in a folder it
// made, holding files linked nowhere else: anything else is left as it is.
TEST(SqlitePrefsRecovery, SetAsideFoldersNotOurOwnAreLeftAlone) {
    const std::string folder = "prefs.sqlite3.broken-20260101-000000";
    // The folder name in the first line and the reason in the second are what makes the store look
    // for a move to finish.
    const auto record = [&](const TempDir& d) {
        writeBytes(d.path / "prefs.sqlite3.setting-aside", folder + "\nis damaged\n");
    };
    // The folder holds a second name of the live file. Finishing such a move would remove the
    // first name and with it the store in use.
    const auto linkAside = [&](const TempDir& d, const fs::path& at) {
        fs::create_directory(at);
        ASSERT_EQ(::link(d.file().c_str(), (at / "prefs.sqlite3").c_str()), 0);
    };
    const struct {
        const char* name;
        std::function<void(const TempDir&)> setUp;  // after a healthy store is made
        const char* said;                           // "" for nothing
        bool asRoot = false;                        // needs root to give a folder away
    } cases[] = {
        {"a folder named like a set aside, no record",
         [&](const TempDir& d) { linkAside(d, d.path / folder); }, ""},
        {"a folder named like a set aside with any suffix, no record",
         [&](const TempDir& d) { linkAside(d, d.path / "prefs.sqlite3.broken-anything"); }, ""},
        {"a record naming a folder of another user",
         [&](const TempDir& d) {
             record(d);
             linkAside(d, d.path / folder);
             // Giving a folder to another user needs root, so this row is marked asRoot and passed
             // over otherwise.
             ASSERT_EQ(::chown((d.path / folder).c_str(), 65534, 65534), 0);
         },
         "is not a folder this game made", true},
        {"a record naming a folder whose file is linked elsewhere too",
         [&](const TempDir& d) {
             record(d);
             linkAside(d, d.path / folder);
             // The file now has three names: the live one, the one in the folder and "third". A
             // move in progress accounts for two.
             ASSERT_EQ(::link(d.file().c_str(), (d.path / "third").c_str()), 0);
         },
         "left in place"},
        {"a record of something else",
         [&](const TempDir& d) { writeBytes(d.path / "prefs.sqlite3.setting-aside", "../../x\n"); },
         "is not a record this game made"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asRoot && ::geteuid() != 0) continue;
        TempDir dir;
        makeFilledStore(dir);
        c.setUp(dir);
        std::ostringstream log;
        auto store = SqlitePrefs::open(dir.path, log);
        EXPECT_TRUE(store->durable()) << log.str();
        EXPECT_TRUE(store->has("word3")) << "the live store is the one in use: " << log.str();
        if (*c.said) {
            ASSERT_EQ(lines(log).size(), 1u) << log.str();
            EXPECT_NE(log.str().find(c.said), std::string::npos) << log.str();
        } else {
            EXPECT_EQ(log.str(), "");
        }
        // Closed first, so the check also covers what happens to the files when the store shuts
        // down.
        store.reset();
        EXPECT_TRUE(fs::exists(dir.file())) << "the live store is never deleted";
    }
}

// The record's reason reaches standard error: whatever wrote it, the line
// stays one line of plain text, and short.
TEST(SqlitePrefsRecovery, TheRecordsReasonIsEscapedAndBoundedInItsLine) {
    TempDir dir;
    makeFilledStore(dir);
    const std::string folder = "prefs.sqlite3.broken-20260101-000000";
    // This is the state after a finished move whose line was not yet written: the set is in its
    // folder and the live name is gone. The store then has to report the reason found in the
    // record.
    fs::create_directory(dir.path / folder);
    ASSERT_EQ(::link(dir.file().c_str(), (dir.path / folder / "prefs.sqlite3").c_str()), 0);
    fs::remove(dir.file());
    // The reason carries an escape byte, a bell, the two bytes C2 9B, which are the control
    // character U+009B, and 4000 letters to make it long.
    writeBytes(
        dir.path / "prefs.sqlite3.setting-aside",
        folder + "\nis \x1b]0;owned\x07 damaged \xc2\x9b" + "2J" + std::string(4000, 'z') + "\n");
    std::ostringstream log;
    auto store = SqlitePrefs::open(dir.path, log);
    ASSERT_EQ(lines(log).size(), 1u) << log.str();
    const std::string line = lines(log)[0];
    // The reason alone is over 4000 bytes, so a line below 600 shows that it was cut, with the
    // path of the set still in it.
    EXPECT_LT(line.size(), 600u) << line;
    EXPECT_NE(line.find("moved it to"), std::string::npos) << line;
    EXPECT_NE(line.find("\\x1b]0;owned\\x07"), std::string::npos) << line;
    EXPECT_NE(line.find("\\u009b"), std::string::npos) << line;
    // The loop uses unsigned char, since bytes of 0x80 and above could be negative as plain char
    // and would then fail the first comparison.
    for (const unsigned char c : line) EXPECT_TRUE(c >= 0x20 && c != 0x7f) << int(c);
    EXPECT_EQ(line.find("\xc2\x9b"), std::string::npos) << line;
}

// A record and a folder made to look like a move of ours that holds only the
// live log's second name: finishing it would unlink the log, and its last
// changes with it.
TEST(SqlitePrefsRecovery, AFolderHoldingOnlyTheLiveLogIsNoMoveOfOurs) {
    TempDir dir;
    makeFilledStore(dir);
    // A last change still only in the log, as a kill leaves it.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open(dir.file().c_str(), &db) != SQLITE_OK) ::_exit(2);
        // Without automatic checkpoints the new row stays in the log. The child then exits without
        // closing the connection, so the fold that a normal close makes does not happen either.
        const int rc = sqlite3_exec(db,
                                    "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                                    "INSERT OR REPLACE INTO prefs VALUES ('late', 7);",
                                    nullptr, nullptr, nullptr);
        ::_exit(rc == SQLITE_OK ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const fs::path wal = dir.path / "prefs.sqlite3-wal";
    // Makes sure the row really is in a log before the test goes on to threaten it.
    ASSERT_GT(fs::file_size(wal), 0u);
    const std::string folder = "prefs.sqlite3.broken-20260101-000000";
    fs::create_directory(dir.path / folder);
    // The folder gets a second name of the log and no main file, so it is not a state that the
    // move leaves, whatever the record says.
    ASSERT_EQ(::link(wal.c_str(), (dir.path / folder / "prefs.sqlite3-wal").c_str()), 0);
    writeBytes(dir.path / "prefs.sqlite3.setting-aside", folder + "\nis damaged\n");

    std::ostringstream log;
    auto store = SqlitePrefs::open(dir.path, log);
    EXPECT_TRUE(store->durable()) << log.str();
    // The value 7 exists in the log alone, so reading it shows that the log kept its name beside
    // the live file.
    EXPECT_EQ(store->getInt("late"), 7) << "the log's last change is kept: " << log.str();
    EXPECT_TRUE(store->has("word3"));
    ASSERT_EQ(lines(log).size(), 1u) << log.str();
    EXPECT_EQ(log.str().find("moved it"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("does not hold it; left it and the store as they are"),
              std::string::npos)
        << log.str();
}

// The files in the folder must not be links (the folder itself may be one):
// the game would write into whatever they point at.
TEST(SqlitePrefsFiles, LinksInTheFolderAreRefusedAndWhatTheyPointAtIsLeftAlone) {
    // The main file, the log and its index are tried one at a time, since SQLite writes to each of
    // them.
    for (const char* name : {"prefs.sqlite3", "prefs.sqlite3-wal", "prefs.sqlite3-shm"}) {
        SCOPED_TRACE(name);
        TempDir dir, elsewhere;
        {
            // The inner scope closes this database before its bytes are read, so the comparison is
            // made against a file at rest.
            RawDb other(elsewhere.path / "their.db");
            other.exec("CREATE TABLE theirs (x); INSERT INTO theirs VALUES (1)");
        }
        const fs::path target = elsewhere.path / "their.db";
        const std::string before = readBytes(target);
        fs::create_symlink(target, dir.path / name);
        std::ostringstream log;
        auto store = SqlitePrefs::open(dir.path, log);
        ASSERT_EQ(lines(log).size(), 1u) << log.str();
        EXPECT_NE(log.str().find("is a symbolic link"), std::string::npos) << log.str();
        EXPECT_FALSE(store->durable());
        store->setInt("openings", 1);
        store.reset();
        EXPECT_EQ(readBytes(target), before) << "the linked file is untouched";
        std::size_t entries = 0;
        // Adds one for each entry, as no path here is empty. A log or index made next to the
        // link's target would raise the count above one.
        for (const auto& e : fs::directory_iterator(elsewhere.path)) entries += !e.path().empty();
        EXPECT_EQ(entries, 1u) << "no log or index made beside it";
    }
    TempDir dir, real;
    // The fresh folder is removed so that a link can take over its name; the files then live in
    // the other temporary folder.
    fs::remove(dir.path);
    fs::create_directory_symlink(real.path, dir.path);
    std::ostringstream log;
    {
        auto store = SqlitePrefs::open(dir.path, log);
        EXPECT_TRUE(store->durable()) << log.str();
        store->setInt("openings", 3);
    }
    EXPECT_EQ(log.str(), "") << "a linked folder is fine";
    std::ostringstream again;
    // Opened by its real path, the folder holds the value that was written through the link.
    EXPECT_EQ(SqlitePrefs::open(real.path, again)->getInt("openings"), 3);
}

// The player named the folder; the line names the file by that name, and the
// set goes aside where the files really are.
TEST(SqlitePrefsFiles, ADamagedStoreInALinkedFolderIsToldByTheFoldersName) {
    TempDir dir, real;
    fs::remove(dir.path);
    fs::create_directory_symlink(real.path, dir.path);
    writeBytes(real.path / "prefs.sqlite3", "not a store");
    std::ostringstream log;
    EXPECT_TRUE(SqlitePrefs::open(dir.path, log)->durable()) << log.str();
    const std::string named = (dir.path / "prefs.sqlite3").string();
    // The temporary folder's own path may contain links, so it is resolved before it is compared
    // with the place the store names.
    const std::string aside = (fs::canonical(real.path) / "prefs.sqlite3.broken-").string();
    // rfind with position 0 matches at the start or not at all, so this checks how the line
    // begins.
    EXPECT_EQ(log.str().rfind("prefs: " + named + " is not a database", 0), 0u) << log.str();
    EXPECT_NE(log.str().find("moved it to " + aside), std::string::npos) << log.str();
}

// --- Faults during play -----------------------------------------------------

TEST(SqlitePrefsFaults, FailedWritesStayInMemoryAndGoOutWithTheNextChange) {
    TempDir dir;
    std::ostringstream log;
    auto store = SqlitePrefs::open(dir.path, log);
    int attempts = 0;
    // The store asks this before a write goes out, and true makes the write fail. The count
    // therefore also shows how often the store has tried: the second and third attempts fail, the
    // others pass.
    store->setWriteFaultForTests([&] {
        ++attempts;
        return attempts == 2 || attempts == 3;
    });

    store->setInt("a", 1);
    store->setInt("b", 2);  // fails
    EXPECT_EQ(store->getInt("b"), 2);
    ASSERT_EQ(lines(log).size(), 1u);
    EXPECT_NE(lines(log)[0].find("cannot save"), std::string::npos) << log.str();
    store->remove("a");  // fails
    EXPECT_FALSE(store->has("a"));
    // The new value of b and the removal of a both wait, so a removal has to be remembered as a
    // change of its own.
    EXPECT_EQ(store->pendingChanges(), 2u);
    EXPECT_EQ(lines(log).size(), 1u) << "one line per outage, not per write";
    store->setInt("b", 2);
    EXPECT_EQ(attempts, 3) << "an unchanged write is no retry";
    {
        RawDb raw(dir.file());
        // The file still shows the state of the first write, although the store itself answers
        // with b = 2 and no a.
        EXPECT_EQ(raw.text("SELECT value FROM prefs WHERE key = ?1", "a"), "1");
        EXPECT_EQ(raw.text("SELECT value FROM prefs WHERE key = ?1", "b"), "<none>");
    }

    // The fourth attempt. It takes the waiting changes along, so the file goes from holding a
    // alone to holding b and c.
    store->setInt("c", 3);  // succeeds, and carries the two before it
    EXPECT_EQ(store->pendingChanges(), 0u);
    EXPECT_EQ(lines(log).size(), 2u) << "recovery is reported once";
    store.reset();

    auto again = reopen(dir);
    const std::map<std::string, PrefValue> expected = {{"b", 2}, {"c", 3}};
    EXPECT_EQ(again->all(), expected);
    again.reset();
    EXPECT_EQ(RawDb(dir.file()).text("PRAGMA integrity_check"), "ok");
}

TEST(SqlitePrefsFaults, WriteRefusedMidwayLeavesTheLastCommitAndRecovers) {
    TempDir dir;
    std::ostringstream log;
    auto store = SqlitePrefs::open(dir.path, log);
    store->setInt("a", 1);
    // A refusal inside the transaction, after "a" has been rewritten in it.
    RawDb other(dir.file());
    // The trigger refuses the row with key 'z' and lets others in. RAISE(ABORT) undoes just the
    // statement, so undoing what came before it in the transaction is up to the store.
    other.exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'z' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Holds back a = 2, so that it has to travel together with the next change.
    store->setWriteFaultForTests([] { return true; });
    store->setInt("a", 2);
    store->setWriteFaultForTests(nullptr);
    // The transaction carries a = 2 and z = 9, and the second is refused. Both stay pending, and
    // the other connection still reads 1 for a, which shows that nothing of the attempt was
    // committed.
    store->setInt("z", 9);
    EXPECT_EQ(store->pendingChanges(), 2u);
    EXPECT_EQ(other.text("SELECT value FROM prefs WHERE key = ?1", "a"), "1");

    other.exec("DROP TRIGGER refuse");
    // With the trigger gone, the next change brings the two older ones along.
    store->setInt("later", 3);
    EXPECT_EQ(store->pendingChanges(), 0u) << log.str();
    EXPECT_EQ(other.text("SELECT value FROM prefs WHERE key = ?1", "a"), "2");
    EXPECT_EQ(other.text("SELECT value FROM prefs WHERE key = ?1", "z"), "9");
    // One line for the start of the outage and one for its end, though two attempts failed in
    // between.
    EXPECT_EQ(lines(log).size(), 2u) << log.str();
}

TEST(SqlitePrefsFaults, PendingChangesAreSavedAtClose) {
    TempDir dir;
    {
        std::ostringstream log;
        auto store = SqlitePrefs::open(dir.path, log);
        bool diskFull = true;
        store->setWriteFaultForTests([&] { return diskFull; });
        store->setString("word", "წყალი");
        EXPECT_EQ(store->pendingChanges(), 1u);
        // The fault is lifted with no write after it, so closing the store is the one chance left
        // to save the word.
        diskFull = false;
    }
    EXPECT_EQ(reopen(dir)->getString("word"), "წყალი");
}

TEST(SqlitePrefsFaults, StoreLockedByAnotherProcessDoesNotFreezePlay) {
    TempDir dir;
    std::ostringstream log;
    auto store = SqlitePrefs::open(dir.path, log);
    store->setInt("openings", 1);
    {
        RawDb other(dir.file());
        // BEGIN IMMEDIATE takes the write lock at once and holds it until the ROLLBACK. In WAL
        // mode others can still read, but the store cannot commit.
        other.exec("BEGIN IMMEDIATE");
        const auto start = std::chrono::steady_clock::now();
        store->setInt("openings", 2);
        const auto took = std::chrono::steady_clock::now() - start;
        // A generous bound for a slow machine, yet it would catch a store that waits for seconds
        // until the lock is free.
        EXPECT_LT(took, std::chrono::milliseconds(500)) << "a lock must not stall a frame";
        EXPECT_EQ(store->getInt("openings"), 2);
        EXPECT_EQ(store->pendingChanges(), 1u);
        store->setString("word", "ცა");
        EXPECT_EQ(store->pendingChanges(), 2u);
        ASSERT_EQ(lines(log).size(), 1u) << log.str();
        EXPECT_NE(lines(log)[0].find("locked"), std::string::npos) << log.str();
        // A checkpoint asked for while changes wait (a level advance) is no
        // reason for every later step to knock on the locked store again.
        {
            // This step changes no value; it just leaves a wish for a checkpoint behind while two
            // changes are waiting.
            platform::PrefsStep advance(*store);
            store->checkpoint();
        }
        const auto idle = std::chrono::steady_clock::now();
        // Twenty steps repeat a value already held in memory. Waiting just 25 ms on the lock in
        // each would add up to 20 * 25 = 500 ms and break the bound.
        for (int frame = 0; frame < 20; ++frame) {
            platform::PrefsStep step(*store);
            store->setString("word", "ცა");
        }
        EXPECT_LT(std::chrono::steady_clock::now() - idle, std::chrono::milliseconds(500))
            << "steps that change nothing retried the locked store";
        other.exec("ROLLBACK");
    }
    // The first real change after the lock is gone, so it takes the waiting word with it.
    store->setInt("openings", 3);
    EXPECT_EQ(store->pendingChanges(), 0u);
    store.reset();
    auto again = reopen(dir);
    EXPECT_EQ(again->getInt("openings"), 3);
    EXPECT_EQ(again->getString("word"), "ცა");
}

// --- Files and places -------------------------------------------------------

TEST(SqlitePrefsFiles, FolderAndFilesAreOwnerOnlyWhateverTheUmask) {
    const struct {
        mode_t umask;
        const char* dataDir;
    } cases[] = {
        {0, "share/surati"},  // nothing masked: the modes must come from the store
        {0777, "surati"},     // everything masked, even the owner's bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.umask);
        TempDir dir;
        const fs::path dataDir = dir.path / c.dataDir;
        // The umask belongs to the whole process, so the old one is kept and put back right after
        // the store has made its files, before the checks.
        const mode_t oldMask = ::umask(c.umask);
        std::ostringstream log;
        auto store = SqlitePrefs::open(dataDir, log);
        // The store stays open while the modes are checked: a normal close would delete the log
        // and its index, and there would be nothing to look at.
        store->setInt("openings", 1);
        ::umask(oldMask);
        EXPECT_EQ(log.str(), "");
        EXPECT_EQ(mode(dataDir), 0700u);
        EXPECT_EQ(mode(dataDir / "prefs.sqlite3"), 0600u);
        EXPECT_EQ(mode(dataDir / "prefs.sqlite3-wal"), 0600u);
        EXPECT_EQ(mode(dataDir / "prefs.sqlite3-shm"), 0600u);
    }
}

TEST(SqlitePrefsFiles, DefaultDataDirFollowsXdgThenHome) {
    // Keeps unset apart from empty, because the two are separate cases below and have to be
    // restored as they were.
    const auto save = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    // An empty optional removes the variable, while an empty string sets it to nothing.
    const auto put = [](const char* name, const std::optional<std::string>& v) {
        v ? ::setenv(name, v->c_str(), 1) : ::unsetenv(name);
    };
    const std::optional<std::string> xdg = save("XDG_DATA_HOME"), home = save("HOME");
    // An absolute XDG_DATA_HOME wins. A relative, empty or unset one falls back to .local/share
    // under HOME, and "surati" is added in either case.
    const struct {
        std::optional<std::string> xdg;
        const char* expected;
    } cases[] = {
        {"/data/xdg", "/data/xdg/surati"},
        {"relative/xdg", "/home/player/.local/share/surati"},
        {"", "/home/player/.local/share/surati"},
        {std::nullopt, "/home/player/.local/share/surati"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xdg.value_or("(unset)"));
        put("XDG_DATA_HOME", c.xdg);
        put("HOME", "/home/player");
        EXPECT_EQ(platform::defaultDataDir(), fs::path(c.expected));
    }
    // The environment is shared by the tests in this process, so both variables return to what
    // they were. The checks above are EXPECTs, so a failed one does not skip this.
    put("XDG_DATA_HOME", xdg);
    put("HOME", home);
}

}  // namespace
