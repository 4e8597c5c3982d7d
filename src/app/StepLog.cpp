/*
 * Wraps another store and logs when its contents change. Each setter goes through change, which
 * compares the store before and after the write. Outside a step a difference is logged as an "S"
 * line at once; inside one, the first difference logs "B" and the "S" line waits for the outermost
 * endStep.
 */
#include "app/StepLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace surati {

std::unique_ptr<StepLog> StepLog::open(const std::string& file,
                                       std::unique_ptr<platform::Prefs> inner) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    return std::unique_ptr<StepLog>(new StepLog(fd, std::move(inner)));
}

StepLog::~StepLog() {
    // Members are destroyed only after this body, so the store is ended by hand while the log is
    // still open.
    inner_.reset();
    ::close(fd_);
}

// One write(2) per line: a SIGKILL leaves whole lines only.
void StepLog::line(const std::string& text) {
    const std::string whole = text + "\n";
    [[maybe_unused]] const ssize_t n = ::write(fd_, whole.data(), whole.size());
}

namespace {

std::string stateLine(const std::map<std::string, platform::PrefValue>& values) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [k, v] : values)
        out[k] = std::holds_alternative<int>(v) ? nlohmann::json(std::get<int>(v))
                                                : nlohmann::json(std::get<std::string>(v));
    return "S " + out.dump();
}

}  // namespace

template <class Write>
void StepLog::change(Write write) {
    const auto before = inner_->all();
    write();
    const auto after = inner_->all();
    // A write that leaves the contents equal logs nothing, such as setting 5 where 5 is already
    // stored.
    if (after == before) return;
    if (depth_ == 0) {
        line(stateLine(after));
    } else if (!changed_) {
        // The step's writes land at its end: from here to the "S" line, a
        // kill is inside the step.
        changed_ = true;
        line("B");
    }
}

void StepLog::setInt(std::string_view key, int value) {
    change([&] { inner_->setInt(key, value); });
}
void StepLog::setString(std::string_view key, std::string_view value) {
    change([&] { inner_->setString(key, value); });
}
void StepLog::remove(std::string_view key) {
    change([&] { inner_->remove(key); });
}
void StepLog::setAside(std::string_view key) {
    change([&] { inner_->setAside(key); });
}

void StepLog::beginStep() {
    ++depth_;
    inner_->beginStep();
}

void StepLog::endStep() {
    if (depth_ == 0) return;
    // The inner store ends its step before the "S" line is written, since that line says the step
    // has landed.
    inner_->endStep();
    // With two nested steps the first end brings depth_ from 2 to 1 and logs nothing; the second
    // reaches 0 and writes the line.
    if (--depth_ > 0 || !changed_) return;
    changed_ = false;
    line(stateLine(inner_->all()));
}

}  // namespace surati
