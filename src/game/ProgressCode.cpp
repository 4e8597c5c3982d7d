/*
 * Packs the stored progress into a short text code, reads such a code back, and swaps it into the
 * preferences. On the way out, progressCode lays values down as a flag byte, counts and a cell
 * mask, and codeOfPayload turns those bytes into five-bit symbols with a version in front and a
 * check behind. readProgressCode undoes this step by step and refuses with a sentence at the first
 * thing that does not fit. importProgress and restoreProgress use the same pair, so the progress
 * set aside is itself such a code. Writer and reader share the alphabet, flags and field order,
 * which must change together.
 */
#include "game/ProgressCode.h"

#include <array>
#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/GameController.h"
#include "game/Levels.h"
#include "game/Words.h"
#include "platform/Strings.h"

namespace surati {

namespace {

// Exactly 32 characters, so one symbol carries five bits; a character's position is its value, '2'
// being 0 and 'Z' 31.
constexpr std::string_view kAlphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr int kVersion = 1;
constexpr std::size_t kCheckChars = 4;  // 20 bits
// Counts symbols without separators. The largest payload progressCode builds is 26 bytes (flags,
// four counts of up to five bytes, five mask bytes), which makes 42 symbols, or 47 with version
// and check.
constexpr std::size_t kMaxSymbols = 60;
constexpr std::size_t kMaxInput = 120;
constexpr std::size_t kGroup = 4;

// Flags of the first byte: which counts follow, and the sound setting.
enum : unsigned {
    kHasLevel = 1,
    kHasBalance = 2,
    kHasOpenings = 4,
    kHasRating = 8,
    kHasCells = 16,
    kSoundShift = 5,  // two bits: absent, "Yes", "No", ""
};
// Indexed by the two sound bits. Entry 0 stands for an absent setting and is null, so searches
// start at 1.
const std::array<const char*, 4> kSound = {nullptr, "Yes", "No", ""};

// Gives 0 to 31, or -1 for a character outside the alphabet; lower case counts as upper case.
int symbolValue(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const std::size_t at = kAlphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// FNV-1a over the body's characters, folded to 20 bits.
std::uint32_t checkValue(std::string_view body) {
    std::uint32_t h = 2166136261u;
    for (const char c : body) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    // The top 12 bits are mixed into the low ones before the cut, so they still influence the 20
    // bits kept.
    return (h ^ (h >> 20)) & 0xFFFFF;
}

// Writes the lowest five bits last and pads on the left with '2', the zero symbol: 33 in four
// symbols is "2233".
std::string symbols(std::uint32_t value, std::size_t count) {
    std::string out(count, '2');
    for (std::size_t i = count; i-- > 0; value >>= 5) out[i] = kAlphabet[value & 31];
    return out;
}

// Seven bits per byte, lowest first, with the high bit set while more follow: 300 becomes AC 02.
// Zero still takes one byte.
void putCount(std::vector<std::uint8_t>& bytes, std::uint32_t v) {
    do {
        std::uint8_t b = v & 0x7F;
        v >>= 7;
        if (v) b |= 0x80;
        bytes.push_back(b);
    } while (v);
}

// Moves `at` past the count it reads. It gives up when the bytes run out or a sixth byte still
// asks for more; the result can exceed an int, so the caller checks the range before narrowing.
std::optional<std::uint64_t> takeCount(const std::vector<std::uint8_t>& bytes, std::size_t& at) {
    std::uint64_t v = 0;
    for (int shift = 0; shift <= 35; shift += 7) {
        if (at >= bytes.size()) return std::nullopt;
        const std::uint8_t b = bytes[at++];
        v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) return v;
    }
    return std::nullopt;
}

const int* intOf(const Progress& p, const std::string& key) {
    auto it = p.find(key);
    return it == p.end() ? nullptr : std::get_if<int>(&it->second);
}

}  // namespace

std::string codeOfPayload(int version, const std::vector<std::uint8_t>& bytes) {
    std::string body(1, kAlphabet[static_cast<std::size_t>(version) & 31]);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const std::uint8_t b : bytes) {
        // Bits already written out stay above the low `bits` ones and are masked off on use, so
        // their falling off the top does no harm.
        buffer = (buffer << 8) | b;
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            body += kAlphabet[(buffer >> bits) & 31];
        }
    }
    // Left-over bits are filled up with zeros on the right: the single byte 01 gives "26". The
    // reader insists on those zeros.
    if (bits) body += kAlphabet[(buffer << (5 - bits)) & 31];
    // The check covers the version symbol too, but not the dashes, which are added afterwards.
    const std::string whole = body + symbols(checkValue(body), kCheckChars);
    std::string out;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i && i % kGroup == 0) out += '-';
        out += whole[i];
    }
    return out;
}

std::string progressCode(const Progress& stored) {
    // Holds the place of the flag byte, which is known only once the fields have been gone
    // through.
    std::vector<std::uint8_t> bytes(1, 0);
    unsigned flags = 0;
    const int* level = intOf(stored, keys::NumberQ);
    if (level && *level >= 0 && *level < kLevelCount) {
        flags |= kHasLevel;
        putCount(bytes, static_cast<std::uint32_t>(*level));
    }
    // The payload names no keys, so this order has to match the `counts` table in
    // readProgressCode.
    for (const auto& [key, flag] :
         {std::pair{keys::Almaz, kHasBalance}, std::pair{keys::ClickVandak, kHasOpenings},
          std::pair{keys::Rating, kHasRating}}) {
        const int* v = intOf(stored, key);
        if (!v || *v < 0) continue;
        flags |= flag;
        putCount(bytes, static_cast<std::uint32_t>(*v));
    }
    std::uint64_t cells = 0;
    for (int i = 0; i < kCellCount; ++i)
        if (stored.contains(keys::kletka(i))) cells |= std::uint64_t{1} << i;
    if (cells) {
        flags |= kHasCells;
        // Five bytes, lowest first, hold the 36 cells: cell 10 is bit 2 of the second byte.
        for (int i = 0; i < 5; ++i) bytes.push_back(static_cast<std::uint8_t>(cells >> (8 * i)));
    }
    if (auto it = stored.find(keys::Music); it != stored.end()) {
        if (const std::string* s = std::get_if<std::string>(&it->second)) {
            for (unsigned k = 1; k < kSound.size(); ++k)
                if (*s == kSound[k]) flags |= k << kSoundShift;
        }
    }
    bytes[0] = static_cast<std::uint8_t>(flags);
    return codeOfPayload(kVersion, bytes);
}

std::variant<Progress, std::string> readProgressCode(std::string_view code) {
    if (code.size() > kMaxInput)
        return "the code is too long (" + std::to_string(code.size()) +
               " characters; a progress code has at most " + std::to_string(kMaxSymbols) + ")";
    std::string body;
    for (const char c : code) {
        if (c == '-' || c == ' ') continue;
        if (symbolValue(c) < 0)
            return "'" + platform::excerpt(std::string_view(&c, 1)) +
                   "' is not in a progress code, which has only 2-9 and A-Z without I and O";
        // Stored in upper case without separators, so the check is computed over the same text the
        // writer used.
        body += kAlphabet[static_cast<std::size_t>(symbolValue(c))];
    }
    if (body.size() > kMaxSymbols)
        return "the code is too long (" + std::to_string(body.size()) +
               " characters; a progress code has at most " + std::to_string(kMaxSymbols) + ")";
    // One version symbol, the two symbols a lone flag byte needs, and the check.
    if (body.size() < 1 + 2 + kCheckChars) return "the code is too short to be a progress code";
    const std::string check = body.substr(body.size() - kCheckChars);
    body.resize(body.size() - kCheckChars);
    // Tested before the version, so a mistyped first symbol is reported as a typing error and not
    // as a newer version.
    if (symbols(checkValue(body), kCheckChars) != check)
        return "the code's check does not match: a character is wrong or missing";
    const int version = symbolValue(body[0]);
    if (version != kVersion)
        return "the code is of version " + std::to_string(version) +
               ", which this game cannot read; a newer release of the game made it";

    std::vector<std::uint8_t> bytes;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (std::size_t i = 1; i < body.size(); ++i) {
        buffer = (buffer << 5) | static_cast<std::uint32_t>(symbolValue(body[i]));
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<std::uint8_t>(buffer >> bits));
        }
    }
    const std::string broken = "the code does not hold a whole progress";
    // Fewer than five bits may remain, all zero. Three payload symbols make 15 bits, one byte and
    // seven over, so they are refused: the last symbol would carry nothing.
    if (bits >= 5 || (buffer & ((1u << bits) - 1)) != 0 || bytes.empty()) return broken;

    Progress p;
    const unsigned flags = bytes[0];
    // Bit 7 has no meaning in this version, so a code that sets it is refused.
    if (flags >> (kSoundShift + 2)) return broken;
    std::size_t at = 1;
    int level = 0;
    const struct {
        unsigned flag;
        const char* key;
        std::uint64_t last;
        const char* what;
    } counts[] = {
        {kHasLevel, keys::NumberQ, kLevelCount - 1, "level"},
        {kHasBalance, keys::Almaz, INT_MAX, "diamond balance"},
        {kHasOpenings, keys::ClickVandak, INT_MAX, "count of openings"},
        {kHasRating, keys::Rating, INT_MAX, "rating flag"},
    };
    for (const auto& c : counts) {
        if (!(flags & c.flag)) continue;
        const std::optional<std::uint64_t> v = takeCount(bytes, at);
        if (!v) return broken;
        if (*v > c.last) {
            if (c.flag == kHasLevel)
                return "the code's level " + std::to_string(*v + 1) + " is past the last, " +
                       std::to_string(kLevelCount);
            return "the code's " + std::string(c.what) + " " + std::to_string(*v) +
                   " is more than the game can hold";
        }
        p[c.key] = static_cast<int>(*v);
        // Kept for the cell check below; a code without a level is measured against index 0, a 5 x
        // 5 grid.
        if (c.flag == kHasLevel) level = static_cast<int>(*v);
    }
    if (flags & kHasCells) {
        if (at + 5 > bytes.size()) return broken;
        std::uint64_t cells = 0;
        for (int i = 0; i < 5; ++i) cells |= static_cast<std::uint64_t>(bytes[at++]) << (8 * i);
        const int side = gridSide(level);
        // Runs over all 40 bits, so the four beyond the largest grid are refused as well. At level
        // index 29 bit 25 is refused as cell 26, while at index 30 it is accepted.
        for (int i = 0; i < 40; ++i) {
            if (!(cells >> i & 1)) continue;
            if (i >= side * side)
                return "the code opens cell " + std::to_string(i + 1) + ", which " +
                       levelLabel(level) + " does not have";
            p[keys::kletka(i)] = 0;
        }
    }
    // Every byte has to be accounted for by a flag.
    if (at != bytes.size()) return broken;
    if (const unsigned sound = (flags >> kSoundShift) & 3) p[keys::Music] = kSound[sound];
    return p;
}

std::string progressSummary(const Progress& progress) {
    const int* level = intOf(progress, keys::NumberQ);
    const int* balance = intOf(progress, keys::Almaz);
    return levelLabel(level ? *level : 0) + ", " + std::to_string(balance ? *balance : 0) +
           " diamonds";
}

// The kept-aside code is not among these keys, so clearing the game's progress leaves it in place
// and it is never packed into another code.
Progress storedProgress(const platform::Prefs& prefs) {
    Progress p;
    for (auto& [key, value] : prefs.all()) {
        if (key == keys::NumberQ || key == keys::Almaz || key == keys::ClickVandak ||
            key == keys::Music || key == keys::Rating || coverCellIndex(key) >= 0)
            p.emplace(key, value);
    }
    return p;
}

void importProgress(platform::Prefs& prefs, const Progress& progress) {
    platform::PrefsStep step(&prefs);
    const Progress before = storedProgress(prefs);
    // Old keys go first; otherwise cells opened before the import would stay open wherever the new
    // progress does not mention them.
    for (const auto& [key, value] : before) prefs.remove(key);
    // A fresh store has nothing to bring back.
    if (!before.empty()) prefs.setString(kProgressKeptAside, progressCode(before));
    for (const auto& [key, value] : progress) {
        if (const int* i = std::get_if<int>(&value))
            prefs.setInt(key, *i);
        else
            prefs.setString(key, std::get<std::string>(value));
    }
}

std::string restoreProgress(platform::Prefs& prefs) {
    const std::string kept = prefs.getString(kProgressKeptAside);
    if (kept.empty()) return "no progress is kept aside to bring back";
    auto read = readProgressCode(kept);
    platform::PrefsStep step(&prefs);
    // Removed before the outcome is looked at, so an unreadable code goes too, while the current
    // progress stays untouched in that case.
    prefs.remove(kProgressKeptAside);
    if (const std::string* why = std::get_if<std::string>(&read))
        return "the progress kept aside cannot be read (" + *why + ")";
    // Walks a copy of the entries, so removing keys from the store does not disturb the loop.
    for (const auto& [key, value] : storedProgress(prefs)) prefs.remove(key);
    for (const auto& [key, value] : std::get<Progress>(read)) {
        if (const int* i = std::get_if<int>(&value))
            prefs.setInt(key, *i);
        else
            prefs.setString(key, std::get<std::string>(value));
    }
    return {};
}

}  // namespace surati
