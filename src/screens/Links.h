#pragma once

#include <string>
#include <string_view>

namespace surati {

// A query value as a link carries it: unreserved characters as they are, a
// space as "+" (so a "+" already there stays a space), anything else as %XX.
std::string queryValue(std::string_view value);

// The app's page in the device's store.
std::string rateLink();
// The store's web page that lists the developer's apps.
std::string otherAppsLink();

// Whether a link the game asks to open is one of its own store links, with
// nothing an opener could read as more than an address.
bool allowedLink(const std::string& url);
// The store's web page for a link (a "market:" link has one on the store's site).
std::string webPageFor(const std::string& url);

}  // namespace surati
