#include "platform/DocumentPrefs.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace platform {

DocumentPrefs::DocumentPrefs(std::string_view stored, Write write) : write_(std::move(write)) {
    if (stored.empty()) return;
    nlohmann::json doc = nlohmann::json::parse(stored, nullptr, false);
    if (!doc.is_object()) {
        damaged_ = true;
        return;
    }
    for (const auto& [key, value] : doc.items()) {
        if (value.is_string()) {
            MemoryPrefs::setString(key, value.get<std::string>());
        } else if (value.is_number_integer()) {
            // Unsigned numbers too: nlohmann reads every non-negative integer so.
            if (value.is_number_unsigned() &&
                value.get<std::uint64_t>() > std::numeric_limits<int>::max())
                continue;
            std::int64_t v = value.get<std::int64_t>();
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
                continue;
            MemoryPrefs::setInt(key, static_cast<int>(v));
        }
    }
}

std::string DocumentPrefs::encode(const std::map<std::string, PrefValue>& values) {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values)
        std::visit([&, k = key](const auto& v) { doc[k] = v; }, value);
    // Stored text must survive any byte a key or value holds.
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void DocumentPrefs::setInt(std::string_view key, int value) {
    const PrefValue* held = find(key);
    const int* number = held ? std::get_if<int>(held) : nullptr;
    if (number && *number == value) return;
    MemoryPrefs::setInt(key, value);
    changed();
}

void DocumentPrefs::setString(std::string_view key, std::string_view value) {
    const PrefValue* held = find(key);
    const std::string* text = held ? std::get_if<std::string>(held) : nullptr;
    if (text && *text == value) return;
    MemoryPrefs::setString(key, value);
    changed();
}

void DocumentPrefs::remove(std::string_view key) {
    if (!has(key)) return;
    MemoryPrefs::remove(key);
    changed();
}

void DocumentPrefs::beginStep() {
    ++depth_;
}

void DocumentPrefs::endStep() {
    if (depth_ > 0 && --depth_ == 0 && dirty_) commit();
}

void DocumentPrefs::changed() {
    dirty_ = true;
    if (depth_ == 0) commit();
}

void DocumentPrefs::commit() {
    if (write_ && write_(encode(all()))) dirty_ = false;
}

}  // namespace platform
