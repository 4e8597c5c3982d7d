// Which links the game opens.
#include <gtest/gtest.h>

#include <string>

#include "BuildSettings.h"
#include "app/window/DesktopDevice.h"

namespace surati::testing {
namespace {

// Checks the filter on links, then the translation of a store link into a web page.
TEST(Links, OnlyTheGamesOwnLinksOpen) {
    std::string rate = std::string("market://details?id=") + settings::kStoreId;
    std::string web = std::string("https://") + settings::kStoreHost;
    struct Case {
        std::string url;
        bool allowed;
    };
    // The first three are accepted. The others each break a rule: an extra parameter, a different
    // id or host, a space, shell characters or quotes in the id, another scheme, or no link at
    // all.
    const Case cases[] = {
        {rate, true},
        {web + "/store/apps/developer?id=" + settings::kDeveloperId, true},
        {web + "/store/apps/details?id=" + settings::kStoreId, true},
        {rate + "&x=1", false},
        {"market://details?id=other.app", false},
        {"https://elsewhere.example/store/apps/developer?id=x", false},
        {web + "/store/apps/developer?id=x y", false},
        {web + "/store/apps/developer?id=$(reboot)", false},
        {web + "/store/apps/developer?id=x'\"", false},
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(window::allowedLink(c.url), c.allowed) << c.url;
    // A market link becomes the details page with the same id; an address already on the web comes
    // back unchanged.
    EXPECT_EQ(window::webPageFor(rate), web + "/store/apps/details?id=" + settings::kStoreId);
    EXPECT_EQ(window::webPageFor(web + "/store/apps/x"), web + "/store/apps/x");
}

}  // namespace
}  // namespace surati::testing
