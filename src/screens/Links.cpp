/*
 * Builds the store links from the build settings, and tests or converts a given link by comparing
 * it with a freshly built rateLink, so a change to that link reaches both checks.
 */
#include "screens/Links.h"

#include "BuildSettings.h"

namespace surati {

std::string queryValue(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : value) {
        // Where char is signed, bytes from 0x80 up are negative, and the shift below would index
        // before the start of kHex.
        auto c = static_cast<unsigned char>(ch);
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved || c == '+') {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            // High half first: '&' is 0x26, so it leaves as "%26".
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::string rateLink() {
    return "market://details?id=" + queryValue(settings::kStoreId);
}

std::string otherAppsLink() {
    return "https://" + std::string(settings::kStoreHost) +
           "/store/apps/developer?id=" + queryValue(settings::kDeveloperId);
}

bool allowedLink(const std::string& url) {
    // The "market:" link passes only as a whole, since it cannot meet the https prefix asked for
    // next.
    if (url == rateLink()) return true;
    // Pages of the store's own web site, with nothing a shell or an opener
    // could read as more than an address.
    if (!url.starts_with(std::string("https://") + settings::kStoreHost + "/store/apps/"))
        return false;
    for (char c : url) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  std::string_view(":/?=&._+%-").find(c) != std::string_view::npos;
        if (!ok) return false;
    }
    return true;
}

std::string webPageFor(const std::string& url) {
    if (url != rateLink()) return url;
    return std::string("https://") + settings::kStoreHost +
           "/store/apps/details?id=" + settings::kStoreId;
}

}  // namespace surati
