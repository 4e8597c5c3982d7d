#include "platform/Strings.h"

#include <algorithm>

namespace platform {

std::vector<std::string> splitLetters(std::string_view s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80           ? 1
                          : (c >> 5) == 0x6  ? 2
                          : (c >> 4) == 0xE  ? 3
                          : (c >> 3) == 0x1E ? 4
                                             : 1;
        if (i + len > s.size()) len = s.size() - i;
        out.emplace_back(s.substr(i, len));
        i += len;
    }
    return out;
}

std::string toUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

namespace {

// The length of the well-formed UTF-8 sequence at the start of `s` (no
// overlong form, no surrogate, nothing past U+10FFFF) and its code point; 0
// when it is none.
std::size_t sequenceAt(std::string_view s, char32_t& cp) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned lead = b(0);
    std::size_t n;
    char32_t min;
    if (lead >= 0xc2 && lead <= 0xdf) {
        n = 2, min = 0x80, cp = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        n = 3, min = 0x800, cp = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        n = 4, min = 0x10000, cp = lead & 0x07;
    } else {
        return 0;
    }
    if (s.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xc0) != 0x80) return 0;
        cp = cp << 6 | (b(i) & 0x3f);
    }
    if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    return n;
}

}  // namespace

bool validUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = sequenceAt(text.substr(i), cp);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string excerpt(std::string_view text, std::size_t limit) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    std::size_t n = std::min(text.size(), limit);
    // Cut at a letter's start, not inside its UTF-8 bytes.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xc0) == 0x80) --n;
    for (std::size_t i = 0; i < n;) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        } else if (c == '\'' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // A terminal acts on the C1 controls (U+009B opens a command) as on
            // the C0 ones, and a byte that is no UTF-8 may complete one.
            char32_t cp = 0;
            const std::size_t len = sequenceAt(text.substr(i, n - i), cp);
            if (len == 0) {
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 0xf];
            } else if (cp <= 0x9f) {
                out += "\\u00";
                out += hex[cp >> 4];
                out += hex[cp & 0xf];
            } else {
                out.append(text.substr(i, len));
            }
            i += len == 0 ? 1 : len;
            continue;
        }
        ++i;
    }
    if (text.size() > limit) out += "...";
    return out;
}

}  // namespace platform
