#pragma once

#include <memory>
#include <string>

#include "platform/Prefs.h"

namespace surati {

// For the kill check (tools/quality kills): a store that writes, to a file of
// its own, a line "B" when a step makes its first change and a line
// "S {every key}" once the step has landed in the store under it (a change
// outside a step is a step of its own). The file's last line after a kill
// tells whether the kill came inside a step and which steps had landed.
// Used when SURATI_STEP_LOG names that file.
class StepLog final : public platform::Prefs {
  public:
    // Null when the file cannot be made; the caller plays on unlogged.
    static std::unique_ptr<StepLog> open(const std::string& file,
                                         std::unique_ptr<platform::Prefs> inner);
    ~StepLog() override;

    int getInt(std::string_view key) const override { return inner_->getInt(key); }
    std::string getString(std::string_view key) const override { return inner_->getString(key); }
    bool has(std::string_view key) const override { return inner_->has(key); }
    std::map<std::string, platform::PrefValue> all() const override { return inner_->all(); }
    std::string damaged(std::string_view key) const override { return inner_->damaged(key); }
    bool wasSetAside(std::string_view key) const override { return inner_->wasSetAside(key); }

    void setInt(std::string_view key, int value) override;
    void setString(std::string_view key, std::string_view value) override;
    void remove(std::string_view key) override;
    void setAside(std::string_view key) override;
    void checkpoint() override { inner_->checkpoint(); }
    bool restWanted() const override { return inner_->restWanted(); }
    void rest() override { inner_->rest(); }
    std::size_t pendingChanges() const override { return inner_->pendingChanges(); }
    void beginStep() override;
    void endStep() override;

  private:
    StepLog(int fd, std::unique_ptr<platform::Prefs> inner) : fd_(fd), inner_(std::move(inner)) {}
    template <class Write>
    void change(Write write);
    void line(const std::string& text);

    int fd_;
    std::unique_ptr<platform::Prefs> inner_;
    int depth_ = 0;
    bool changed_ = false;
};

}  // namespace surati
