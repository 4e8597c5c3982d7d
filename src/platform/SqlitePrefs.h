#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Prefs.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// $XDG_DATA_HOME/surati when that is set and absolute, else ~/.local/share/surati.
std::filesystem::path defaultDataDir();

// The player's progress, kept in <dataDir>/prefs.sqlite3.
//
// Every key is loaded at open and read from memory. A change is committed and
// synced before the setter returns, or, inside a step, with the rest of the
// step at its end; writing the value already held is a map lookup and nothing
// else, so the game may do it every frame. When the disk refuses a write the
// game plays on from memory, and every change not yet saved is written with
// the next one (or at close).
//
// One copy of the game at a time uses a data folder: the store holds an
// exclusive lock on it for its whole life.
//
// Rows of a type the game never writes (BLOB, NULL, integers beyond int,
// reals that are no int) stay in the file untouched but read as absent
// (damaged() tells them) until the key is written or set aside; a real with a
// whole value in int range reads as that int.
//
// Not thread-safe. The log stream given to open() must outlive the store.
class SqlitePrefs final : public CachedPrefs {
  public:
    // Never fails and never throws: a damaged file is moved aside and a new
    // one started; a file that may be read but not written is read and play
    // goes on in memory; if no file can be used at all, the store lives in
    // memory for this session. Each is reported in one line on `log`.
    static std::unique_ptr<SqlitePrefs> open(const std::filesystem::path& dataDir,
                                             std::ostream& log);

    ~SqlitePrefs() override;
    SqlitePrefs(const SqlitePrefs&) = delete;
    SqlitePrefs& operator=(const SqlitePrefs&) = delete;

    void setInt(std::string_view key, int value) override;
    void setString(std::string_view key, std::string_view value) override;
    void remove(std::string_view key) override;
    void beginStep() override { ++depth_; }
    void endStep() override;
    void setAside(std::string_view key) override;
    void checkpoint() override;
    bool restWanted() const override;
    void rest() override;

    // Described as "real 1e+30", "blob of 4 bytes" and so on.
    std::string damaged(std::string_view key) const override;
    bool wasSetAside(std::string_view key) const override { return setAsideKeys_.contains(key); }

    // False when progress is kept in memory only for this session.
    bool durable() const { return db_ != nullptr; }
    // Another copy of the game held the folder's lock past the wait: this
    // store holds nothing and saves nothing.
    bool inUseElsewhere() const { return inUseElsewhere_; }
    std::size_t pendingChanges() const override { return pending_.size(); }

    // For tests: asked before each commit; returning true fails it as a full
    // disk would.
    void setWriteFaultForTests(std::function<bool()> fault) { writeFault_ = std::move(fault); }
    // For tests: how long open() waits for another copy's lock.
    static void setLockWaitForTests(int milliseconds);

  private:
    enum class Verdict { Ok, Damaged, Unusable };
    struct Attempt {
        Verdict verdict;
        std::string what;
        bool locked = false;  // another program held a lock past the wait
    };

    explicit SqlitePrefs(std::ostream& log) : log_(&log) {}

    static Attempt describe(sqlite3* db, int rc);
    // Opening (SqlitePrefsOpen.cpp): the folder, then the file in it.
    // `file`, in the lines that tell of it: the store's file as its folder was named.
    std::optional<std::string> placeIn(const std::filesystem::path& dataDir);
    bool lockFolder(const std::filesystem::path& dir);
    void takeUp(const std::string& file);
    void playWithoutWriting(const std::string& file, const Attempt& first);
    void startAfresh(const std::string& file, const Attempt& first);
    // Taking a file up (SqlitePrefsAttach.cpp).
    Attempt attach(const std::filesystem::path& file);
    static Attempt lookAt(const std::filesystem::path& file);
    Attempt readStore(const std::filesystem::path& file, int& schema);
    Attempt readyForWrites(int schema);
    Attempt checkShape(int schema);
    Attempt load();
    void loadSetAsideKeys();
    bool readWithoutWriting(const std::filesystem::path& file);
    Attempt prepareWrites();
    void detach();
    void record(std::string_view key, std::optional<PrefValue> value);
    void flush();
    std::string commitPending();
    std::string copyAside();
    void foldLog();
    static int walCommitted(void* self, sqlite3* db, const char* name, int frames);
    void say(std::string line);

    std::ostream* log_;
    std::filesystem::path file_;
    int folderLock_ = -1;
    bool inUseElsewhere_ = false;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    // Rows read as absent: key -> what they hold.
    std::map<std::string, std::string, std::less<>> damaged_;
    // Key -> value to store, or nullopt to delete.
    std::map<std::string, std::optional<PrefValue>, std::less<>> pending_;
    // Keys whose stored row is copied to the set_aside table before the
    // pending changes land.
    std::vector<std::string> asidePending_;
    // Keys with a row in the set_aside table, or on their way there.
    std::set<std::string, std::less<>> setAsideKeys_;
    int depth_ = 0;
    bool stepChanged_ = false;
    bool checkpointWanted_ = false;
    // Pages in the write-ahead log since it last started over.
    int walFrames_ = 0;
    bool faulted_ = false;
    std::function<bool()> writeFault_;
};

}  // namespace platform
