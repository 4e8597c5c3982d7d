/*
 * Loads a stored JSON object into the ints and strings that MemoryPrefs holds, and turns them back
 * into one text for write_. Entries of another kind wait in unusable_ and are added back to each
 * document written, until a setter, remove() or setAside() takes them out. Those methods report to
 * changed(), which commits at once or, inside a step, leaves the dirty flag for the outermost
 * endStep().
 */
#include "platform/DocumentPrefs.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

namespace platform {

namespace {

// What a stored value is, when the store cannot hold it as an int or a string.
std::string describe(const nlohmann::json& value) {
    if (value.is_null()) return "null";
    if (value.is_boolean()) return "a truth value";
    if (value.is_number_float()) return "the number " + value.dump();
    if (value.is_number()) return "the number " + value.dump() + ", beyond an int";
    if (value.is_array()) return "a list";
    return "an object";
}

// Unsigned values are tested first because is_number_integer() holds for them too, and one past
// the int64 range would wrap when read as signed. 2147483647 passes, 2147483648 gives nothing.
std::optional<int> asInt(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() > std::numeric_limits<int>::max()) return std::nullopt;
        return static_cast<int>(value.get<std::uint64_t>());
    }
    if (value.is_number_integer()) {
        std::int64_t v = value.get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(v);
    }
    if (value.is_number_float()) {
        // A whole number written as a real (4.0) is that int.
        double d = value.get<double>();
        // The range is tested before the cast, since casting a double outside int is undefined.
        // 1e3 gives 1000; 4.5 fails the floor test.
        if (std::isfinite(d) && d == std::floor(d) && d >= std::numeric_limits<int>::min() &&
            d <= std::numeric_limits<int>::max())
            return static_cast<int>(d);
    }
    return std::nullopt;
}

}  // namespace

DocumentPrefs::DocumentPrefs(std::string_view stored, Write write) : write_(std::move(write)) {
    if (stored.empty()) return;
    bool tooDeep = false;
    // The parser itself does not recurse; what is built from its result does.
    const nlohmann::json::parser_callback_t depth = [&](int level, nlohmann::json::parse_event_t,
                                                        nlohmann::json&) {
        if (level > kMaxDepth) tooDeep = true;
        return !tooDeep;
    };
    // The false turns exceptions off: malformed text comes back as a discarded value, which fails
    // is_object() below.
    nlohmann::json doc = nlohmann::json::parse(stored, depth, false);
    if (tooDeep || !doc.is_object()) {
        unreadable_ = true;
        return;
    }
    for (const auto& [key, value] : doc.items()) {
        if (key == kSetAside) {
            if (value.is_object()) setAside_ = value;
        } else if (value.is_string()) {
            // The base class is called directly, so loading neither marks the store dirty nor
            // writes back what was just read.
            MemoryPrefs::setString(key, value.get<std::string>());
        } else if (std::optional<int> v = asInt(value)) {
            MemoryPrefs::setInt(key, *v);
        } else {
            unusable_[key] = value;
        }
    }
}

std::string DocumentPrefs::damaged(std::string_view key) const {
    auto it = unusable_.find(key);
    return it == unusable_.end() ? std::string{} : describe(*it);
}

// Moves the value, unusable or held, into setAside_, where a second one under the same key
// replaces the first. A key with neither writes nothing.
void DocumentPrefs::setAside(std::string_view key) {
    const std::string k(key);
    if (auto it = unusable_.find(k); it != unusable_.end()) {
        setAside_[k] = *it;
        unusable_.erase(it);
    } else if (const PrefValue* held = find(key)) {
        std::visit([&](const auto& v) { setAside_[k] = v; }, *held);
        MemoryPrefs::remove(key);
    } else {
        return;
    }
    changed();
}

namespace {

nlohmann::json toJson(const std::map<std::string, PrefValue, std::less<>>& values) {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values)
        std::visit([&, k = key](const auto& v) { doc[k] = v; }, value);
    return doc;
}

// Stored text must survive any byte a key or value holds.
std::string dump(const nlohmann::json& doc) {
    // Without replace, dump() throws on invalid UTF-8.
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string DocumentPrefs::encode(const std::map<std::string, PrefValue>& values) {
    return dump(toJson({values.begin(), values.end()}));
}

void DocumentPrefs::setInt(std::string_view key, int value) {
    const PrefValue* held = find(key);
    const int* number = held ? std::get_if<int>(held) : nullptr;
    if (number && *number == value) return;
    // Without this the old unusable entry would win, as commit() copies unusable_ over the values.
    unusable_.erase(std::string(key));
    MemoryPrefs::setInt(key, value);
    changed();
}

void DocumentPrefs::setString(std::string_view key, std::string_view value) {
    const PrefValue* held = find(key);
    const std::string* text = held ? std::get_if<std::string>(held) : nullptr;
    if (text && *text == value) return;
    unusable_.erase(std::string(key));
    MemoryPrefs::setString(key, value);
    changed();
}

void DocumentPrefs::remove(std::string_view key) {
    if (!has(key) && !unusable_.contains(std::string(key))) return;
    unusable_.erase(std::string(key));
    MemoryPrefs::remove(key);
    changed();
}

void DocumentPrefs::beginStep() {
    ++depth_;
}

void DocumentPrefs::endStep() {
    // After two beginStep() calls the first endStep() only lowers the depth to 1; the second
    // writes. A surplus call at depth 0 does nothing.
    if (depth_ > 0 && --depth_ == 0 && dirty_) commit();
}

void DocumentPrefs::changed() {
    dirty_ = true;
    if (depth_ == 0) commit();
}

void DocumentPrefs::commit() {
    nlohmann::json doc = toJson(values_);
    for (const auto& [key, value] : unusable_.items()) doc[key] = value;
    if (!setAside_.empty()) doc[std::string(kSetAside)] = setAside_;
    // dirty_ survives a refused write or an empty write_, so the end of a later step tries again.
    if (write_ && write_(dump(doc))) dirty_ = false;
}

}  // namespace platform
