#pragma once

#include <map>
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

    // The writes between these land together, all or none, at the outermost
    // endStep(); steps nest. A store without its own transactions ignores them.
    virtual void beginStep() {}
    virtual void endStep() {}
};

// One step of the game, as a scope: begins it here and ends it on leaving.
class PrefsStep {
  public:
    explicit PrefsStep(Prefs& prefs) : prefs_(prefs) { prefs_.beginStep(); }
    ~PrefsStep() { prefs_.endStep(); }
    PrefsStep(const PrefsStep&) = delete;
    PrefsStep& operator=(const PrefsStep&) = delete;

  private:
    Prefs& prefs_;
};

// The store tests use: same semantics, no I/O.
class MemoryPrefs : public Prefs {
  public:
    int getInt(std::string_view key) const override;
    std::string getString(std::string_view key) const override;
    bool has(std::string_view key) const override;
    void setInt(std::string_view key, int value) override;
    void setString(std::string_view key, std::string_view value) override;
    void remove(std::string_view key) override;
    std::map<std::string, PrefValue> all() const override {
        return {values_.begin(), values_.end()};
    }

  protected:
    // The value held for a key, or null.
    const PrefValue* find(std::string_view key) const {
        auto it = values_.find(key);
        return it == values_.end() ? nullptr : &it->second;
    }

  private:
    std::map<std::string, PrefValue, std::less<>> values_;
};

}  // namespace platform
