#include "app/window/DesktopDevice.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>
#include <thread>

#include "BuildSettings.h"

extern char** environ;

namespace surati::window {

namespace {

// Starts a helper program with only standard input, output and error of the
// game's descriptors (fonts, the store, pipes stay behind), its output to
// `out` when that is not -1. Returns its pid, or -1.
pid_t startHelper(const std::vector<std::string>& argv, int out) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void waitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Whether the desktop has a program for "market:" links.
bool hasMarketHandler() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    const pid_t pid =
        startHelper({"xdg-mime", "query", "default", "x-scheme-handler/market"}, fds[1]);
    close(fds[1]);
    std::string out;
    if (pid > 0) {
        char buf[256];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR);)
            if (n > 0) out.append(buf, static_cast<std::size_t>(n));
        waitFor(pid);
    }
    close(fds[0]);
    return out.find_first_not_of(" \t\r\n") != std::string::npos;
}

}  // namespace

void DesktopDevice::openLink(const std::string& url) {
    if (!allowedLink(url)) {
        err_ << "surati: not opening a link the game did not make\n";
        return;
    }
    // The desktop's helpers may take seconds: they run, and are waited for,
    // off the frame loop. The thread owns copies of what it needs.
    std::thread([url, &err = err_] {
        const std::string target =
            url.starts_with("market:") && !hasMarketHandler() ? webPageFor(url) : url;
        const pid_t pid = startHelper({"xdg-open", target}, -1);
        if (pid < 0) {
            err << "surati: cannot open " + target + " (no xdg-open)\n" << std::flush;
            return;
        }
        waitFor(pid);
    }).detach();
}

}  // namespace surati::window
