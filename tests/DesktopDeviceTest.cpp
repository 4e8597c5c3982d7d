// The desktop's device: links opened through the desktop's tools, off the
// frame loop, and the network it reports.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BuildSettings.h"
#include "RunScript.h"
#include "app/window/DesktopDevice.h"

namespace surati::testing {
namespace {

// Stand-ins for the desktop's tools, first on the PATH, note what they were asked.
class DesktopLinks : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = makeTempDir();
        // getenv returns null for an unset variable, and a string must not be built from null.
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        // The old PATH stays behind the new directory because the scripts still need real tools
        // such as ls and sleep.
        setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
        tool("xdg-open", "printf '%s\\n' \"$@\" >> '" + (dir / "opened").string() + "'");
    }
    void TearDown() override {
        setenv("PATH", oldPath.c_str(), 1);
        std::filesystem::remove_all(dir);
    }
    void tool(const std::string& name, const std::string& body) {
        // A second call with the same name replaces the script. The temporary stream closes at the
        // end of this statement, so the script is complete before it is made executable.
        std::ofstream(dir / name) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(dir / name, std::filesystem::perms::owner_all);
    }
    std::string opened(window::DesktopDevice&) {
        // Waits up to 100 * 20 ms = 2 s for the opener. The shell creates the file before printf
        // fills it, hence the further 50 ms. The file is removed after reading so the next call
        // waits for a new one; if none appears, the result is empty.
        for (int i = 0; i < 100 && !std::filesystem::exists(dir / "opened"); ++i) SDL_Delay(20);
        SDL_Delay(50);
        std::stringstream s;
        s << std::ifstream(dir / "opened").rdbuf();
        std::filesystem::remove(dir / "opened");
        return s.str();
    }
    std::filesystem::path dir;
    std::string oldPath;
    platform::HeadlessDevice network;
    std::ostringstream err;
};

TEST_F(DesktopLinks, TheRateLinkFallsBackToTheStorePageWithoutAStoreApp) {
    window::DesktopDevice device(network, err);
    std::string rate = std::string("market://details?id=") + settings::kStoreId;
    tool("xdg-mime", "exit 0");  // no handler for market: links
    device.openLink(rate);
    EXPECT_EQ(opened(device), window::webPageFor(rate) + "\n");
    // Once xdg-mime names a handler, the market link itself must reach the opener instead of the
    // web page.
    tool("xdg-mime", "echo store-app.desktop");
    device.openLink(rate);
    EXPECT_EQ(opened(device), rate + "\n");
    // A link the game did not make opens nothing, and says so.
    device.openLink("https://elsewhere.example/x");
    // There is no file to wait for here, so a fixed pause gives a wrongly started opener time to
    // leave one.
    SDL_Delay(100);
    EXPECT_FALSE(std::filesystem::exists(dir / "opened"));
    EXPECT_NE(err.str().find("not opening"), std::string::npos) << err.str();
    EXPECT_TRUE(device.hasNetwork());
    network.setNetwork(false);
    EXPECT_FALSE(device.hasNetwork()) << "the network is the program's device's";
}

// Children of this process that have ended and that nobody has waited for.
int zombieChildren() {
    int zombies = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        // Entries of /proc that are not processes, or processes that have just gone, yield no line
        // and are skipped.
        std::ifstream stat(e.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // The command name stands in parentheses and may itself hold spaces or a ')', so the last
        // one is searched for. In "42 (a) b) Z 7" the text after it gives state Z and parent 7.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        long ppid = 0;
        rest >> state >> ppid;
        if (ppid == ::getpid() && state == 'Z') ++zombies;
    }
    return zombies;
}

TEST_F(DesktopLinks, HelpersRunOffTheFrameLoopInheritNothingAndAreReaped) {
    window::DesktopDevice device(network, err);
    const std::string rate = std::string("market://details?id=") + settings::kStoreId;
    // The helper takes at least 1 s, so an openLink that waited for it would miss the 500 ms limit
    // below.
    tool("xdg-mime", "sleep 1; echo store-app.desktop");  // a slow desktop
    // $$ is the opener's own shell, so the listing shows what that shell inherited. It is written
    // before the opened file, whose appearance therefore means the listing is complete.
    tool("xdg-open", "ls -l /proc/$$/fd > '" + (dir / "fds").string() +
                         "'; printf '%s\\n' \"$@\" >> '" + (dir / "opened").string() + "'");
    // Descriptors the game holds, as the fonts, the store and SDL's pipes are.
    const int plain = ::open("/dev/null", O_RDONLY);
    // Neither the pipe nor the descriptor above is marked close-on-exec, so a child would inherit
    // them unless the device prevents it.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);

    const auto start = std::chrono::steady_clock::now();
    device.openLink(rate);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500))
        << "the frame loop must not wait for the desktop's helpers";
    // This adds up to 4 s to the wait inside opened(), to allow for the slow xdg-mime.
    for (int i = 0; i < 200 && !std::filesystem::exists(dir / "opened"); ++i) SDL_Delay(20);
    EXPECT_EQ(opened(device), rate + "\n");

    std::ifstream listing(dir / "fds");
    std::vector<int> inherited;
    for (std::string line; std::getline(listing, line);) {
        const std::size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos) continue;
        // The number lies between the last space before the arrow and the arrow: "... 3 ->
        // /dev/null" gives 3.
        const std::size_t number = line.rfind(' ', arrow - 1);
        inherited.push_back(std::stoi(line.substr(number + 1, arrow - number - 1)));
    }
    for (int fd : {plain, pipeFds[0], pipeFds[1]}) {
        EXPECT_EQ(std::count(inherited.begin(), inherited.end(), fd), 0)
            << "descriptor " << fd << " reached the opener";
    }
    // This also proves that the listing was read, since an empty list would pass the checks above.
    EXPECT_EQ(std::count(inherited.begin(), inherited.end(), 0), 1) << "standard input stays";
    ::close(plain);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    // An ended child stays in state Z until it is waited for, so the device gets a moment to do
    // that.
    SDL_Delay(200);
    EXPECT_EQ(zombieChildren(), 0) << "every helper is waited for";
}

}  // namespace
}  // namespace surati::testing
