#include "app/window/DesktopDevice.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>

#include "BuildSettings.h"

extern char** environ;

namespace surati::window {

namespace {

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

bool DesktopDevice::spawn(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    children_.push_back(pid);
    return true;
}

bool DesktopDevice::hasMarketHandler() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    const char* argv[] = {"xdg-mime", "query", "default", "x-scheme-handler/market", nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    if (rc == 0) {
        char buf[256];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
            out.append(buf, static_cast<std::size_t>(n));
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(fds[0]);
    return out.find_first_not_of(" \t\r\n") != std::string::npos;
}

void DesktopDevice::openLink(const std::string& url) {
    if (!allowedLink(url)) {
        err_ << "surati: not opening a link the game did not make\n";
        return;
    }
    std::string target = startsWith(url, "market:") && !hasMarketHandler() ? webPageFor(url) : url;
    if (!spawn({"xdg-open", target}))
        err_ << "surati: cannot open " << target << " (no xdg-open)\n";
}

void DesktopDevice::reap() {
    for (auto it = children_.begin(); it != children_.end();) {
        int status = 0;
        if (waitpid(*it, &status, WNOHANG) != 0)
            it = children_.erase(it);
        else
            ++it;
    }
}

}  // namespace surati::window
