#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Prefs.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// $XDG_DATA_HOME/surati when that is set and absolute, else ~/.local/share/surati.
std::filesystem::path defaultDataDir();

// The player's progress, kept in <dataDir>/prefs.sqlite3.
//
// Every key is loaded at open and read from memory. A change is committed and
// synced before the setter returns; writing the value already held is a map
// lookup and nothing else, so the game may do it every frame. When the disk
// refuses a write the game plays on from memory, and every change not yet
// saved is written with the next one (or at close).
//
// Rows of a type the game never writes (REAL, BLOB, NULL, integers beyond
// int) stay in the file untouched but read as absent until the key is written.
//
// Not thread-safe. The log stream given to open() must outlive the store.
class SqlitePrefs final : public Prefs {
  public:
    // Never fails and never throws: a damaged or unusable file is moved aside
    // and a new one started; if no file can be used at all, the store lives in
    // memory for this session. Either is reported in one line on `log`.
    static std::unique_ptr<SqlitePrefs> open(const std::filesystem::path& dataDir,
                                             std::ostream& log);

    ~SqlitePrefs() override;
    SqlitePrefs(const SqlitePrefs&) = delete;
    SqlitePrefs& operator=(const SqlitePrefs&) = delete;

    int getInt(std::string_view key) const override;
    std::string getString(std::string_view key) const override;
    bool has(std::string_view key) const override;
    void setInt(std::string_view key, int value) override;
    void setString(std::string_view key, std::string_view value) override;
    void remove(std::string_view key) override;
    std::map<std::string, PrefValue> all() const override;

    // False when progress is kept in memory only for this session.
    bool durable() const { return db_ != nullptr; }
    // Changes held in memory that a failed write has not yet saved.
    std::size_t pendingChanges() const { return pending_.size(); }

    // For tests: asked before each commit; returning true fails it as a full
    // disk would.
    void setWriteFaultForTests(std::function<bool()> fault) { writeFault_ = std::move(fault); }

  private:
    enum class Verdict { Ok, Damaged, Unusable };
    struct Attempt {
        Verdict verdict;
        std::string what;
    };

    explicit SqlitePrefs(std::ostream& log) : log_(&log) {}

    static Attempt describe(sqlite3* db, int rc);
    Attempt attach(const std::filesystem::path& file);
    Attempt load();
    void readWithoutWriting(const std::filesystem::path& file);
    Attempt prepareWrites();
    void detach();
    void record(std::string_view key, std::optional<PrefValue> value);
    void flush();
    std::string commitPending();
    void say(std::string line);

    std::ostream* log_;
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    std::map<std::string, PrefValue, std::less<>> values_;
    // Key -> value to store, or nullopt to delete.
    std::map<std::string, std::optional<PrefValue>, std::less<>> pending_;
    bool faulted_ = false;
    std::function<bool()> writeFault_;
};

}  // namespace platform
