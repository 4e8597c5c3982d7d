#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/Prefs.h"

namespace platform {

// Progress kept as one JSON object that a single storage operation writes
// whole (the browser keeps it in one localStorage item). The keys one step
// writes land together because the whole document does: a change outside a
// step is written at once, a change inside one at its outermost end.
//
// When a write fails the game plays on from memory, and the next change
// writes everything again. Writing the value already held writes nothing, so
// the game may do it every frame.
class DocumentPrefs final : public MemoryPrefs {
  public:
    // Stores the document; returns false when the storage refused it.
    using Write = std::function<bool(const std::string& document)>;

    // `stored` is the document read at start, empty when there is none. A
    // whole number written as a real reads as that int; any other value that
    // is neither a string nor an int (a fraction, a number beyond int, null, a
    // list) reads as absent, and damaged() describes it until the key is
    // written or set aside. A document that is not a JSON object, or nests
    // deeper than kMaxDepth, is unreadable and reads as empty.
    DocumentPrefs(std::string_view stored, Write write);

    void setInt(std::string_view key, int value) override;
    void setString(std::string_view key, std::string_view value) override;
    void remove(std::string_view key) override;
    void beginStep() override;
    void endStep() override;
    std::string damaged(std::string_view key) const override;
    // Kept in the document apart from the progress, under kSetAside.
    void setAside(std::string_view key) override;
    bool wasSetAside(std::string_view key) const override {
        return setAside_.contains(std::string(key));
    }

    // The stored document could not be read.
    bool unreadable() const { return unreadable_; }
    // Every change is in storage.
    bool saved() const { return !dirty_; }
    // A write that was taken was lost after all (storage that answers
    // later): the end of the next step writes everything again.
    void unsaved() { dirty_ = true; }

    static std::string encode(const std::map<std::string, PrefValue>& values);
    // The document's entry that holds set-aside values; no key of the game
    // starts with '#'.
    static constexpr std::string_view kSetAside = "#setAside";
    // No value of the game nests; copying or writing a deeper one would run
    // the call stack out.
    static constexpr int kMaxDepth = 64;

  private:
    void changed();
    void commit();

    Write write_;
    int depth_ = 0;
    bool dirty_ = false;
    bool unreadable_ = false;
    // Values read that the store cannot hold, by key, as stored; kept in the
    // document untouched until the key is written or set aside.
    nlohmann::json unusable_ = nlohmann::json::object();
    nlohmann::json setAside_ = nlohmann::json::object();
};

}  // namespace platform
