/*
 * Reads look a key up in one in-memory map and fall back to a default; writes change that map
 * directly.
 */
#include "platform/Prefs.h"

namespace platform {

int CachedPrefs::getInt(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return 0;
    // Text "7" under this key gives null here, so it reads 0 although has() is true.
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : 0;
}

std::string CachedPrefs::getString(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return {};
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string{};
}

bool CachedPrefs::has(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void MemoryPrefs::setInt(std::string_view key, int value) {
    values_[std::string(key)] = value;
}

void MemoryPrefs::setString(std::string_view key, std::string_view value) {
    values_[std::string(key)] = std::string(value);
}

void MemoryPrefs::remove(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

void MemoryPrefs::setAside(std::string_view key) {
    // The mark outlasts a later set of the same key, since nothing here erases it.
    setAsideKeys_.emplace(key);
    remove(key);
}

}  // namespace platform
