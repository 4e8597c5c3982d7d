#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

// A stored value is an int or a string; a key never changes type in the game.
using PrefValue = std::variant<int, std::string>;

// The persistent key-value store of progress. Reads never fail: an absent int
// reads 0, an absent string "" (also when the key holds the other type).
class Prefs {
  public:
    virtual ~Prefs() = default;

    virtual int getInt(std::string_view key) const = 0;
    virtual std::string getString(std::string_view key) const = 0;
    virtual bool has(std::string_view key) const = 0;

    // Writes take effect in memory at once; a durable store commits them
    // before returning. Writing the value already stored does nothing.
    virtual void setInt(std::string_view key, int value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;
    virtual void remove(std::string_view key) = 0;

    // Every key and its value, sorted by key (for snapshots and checks).
    virtual std::map<std::string, PrefValue> all() const = 0;

    // Writes between beginStep() and the matching endStep() land together, all
    // or none, at the outermost endStep(); outside a step each write lands at once.
    virtual void beginStep() {}
    virtual void endStep() {}

    // A stored value that reads as absent because the store cannot hold it
    // (a blob, a number beyond int), described; empty when there is none.
    virtual std::string damaged(std::string_view) const { return {}; }
    // A value the game cannot use (a count stored as text): it stops reading
    // as present, and a durable store keeps it readable apart from the
    // progress and says so once.
    virtual void setAside(std::string_view key) { remove(key); }
    // A value of this key was set aside, on this run or an earlier one: a
    // durable store knows it from the value it keeps.
    virtual bool wasSetAside(std::string_view) const { return false; }
    // Asks a durable store to fold its recent commits into its main file, so
    // that a copy of that file alone is recent; the game asks at each level
    // advance. The fold waits for the game to rest (rest()), or the store's
    // close, so no step a player waits on pays for it.
    virtual void checkpoint() {}
    // The game rests (nothing moves, outside any step): a store does here the
    // work no step should wait on. restWanted() says whether it has any, and
    // is cheap to ask every frame.
    virtual bool restWanted() const { return false; }
    virtual void rest() {}
    // Changes a durable store holds in memory only, because the disk refused
    // them (full, locked by another program, a failed sync); they go out with
    // the next change.
    virtual std::size_t pendingChanges() const { return 0; }
};

// Opens a step for the guard's lifetime; guards nest. A null store opens none.
class PrefsStep {
  public:
    explicit PrefsStep(Prefs& prefs) : PrefsStep(&prefs) {}
    explicit PrefsStep(Prefs* prefs) : prefs_(prefs) {
        if (prefs_) prefs_->beginStep();
    }
    ~PrefsStep() {
        if (prefs_) prefs_->endStep();
    }
    PrefsStep(const PrefsStep&) = delete;
    PrefsStep& operator=(const PrefsStep&) = delete;

  private:
    Prefs* prefs_;
};

// The read side of a store that holds every key in memory.
class CachedPrefs : public Prefs {
  public:
    int getInt(std::string_view key) const override;
    std::string getString(std::string_view key) const override;
    bool has(std::string_view key) const override;
    std::map<std::string, PrefValue> all() const override {
        return {values_.begin(), values_.end()};
    }

  protected:
    // The value held for a key, or null.
    const PrefValue* find(std::string_view key) const {
        auto it = values_.find(key);
        return it == values_.end() ? nullptr : &it->second;
    }

    std::map<std::string, PrefValue, std::less<>> values_;
};

// The store tests use: same semantics, no I/O.
class MemoryPrefs : public CachedPrefs {
  public:
    void setInt(std::string_view key, int value) override;
    void setString(std::string_view key, std::string_view value) override;
    void remove(std::string_view key) override;
    void setAside(std::string_view key) override;
    bool wasSetAside(std::string_view key) const override { return setAsideKeys_.contains(key); }

  private:
    std::set<std::string, std::less<>> setAsideKeys_;
};

}  // namespace platform
