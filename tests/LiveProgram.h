#pragma once

// The real program running headless on a pipe with --ack, fed one line at a
// time: for tests that act between commands (kill it, lock its store, start a
// second copy).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "RunScript.h"

namespace surati::testing {

// The program running headless on a pipe with --ack: one line in, wait for its
// "ok". `asUser` runs it as that uid/gid (to take root's power over modes).
class Live {
  public:
    Live(const std::filesystem::path& dataDir, std::optional<uid_t> asUser = std::nullopt,
         std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {SURATI_BINARY, "--headless",     "--script", "-", "--ack",
                                         "--data-dir",  dataDir.string(), "--seed",   "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int in[2], out[2];
        // Close-on-exec, so that a second copy does not hold the first one's pipes open.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        err_ = makeTempDir() / "err.txt";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            const int e = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(e, 2);
            ::close(in[1]);
            ::close(out[0]);
            if (asUser && (::setgid(*asUser) != 0 || ::setuid(*asUser) != 0)) ::_exit(120);
            ::execv(SURATI_BINARY, argv.data());
            ::_exit(121);
        }
        ::close(in[0]);
        ::close(out[1]);
        toGame_ = in[1];
        fromGame_ = out[0];
    }
    ~Live() {
        if (pid_ > 0) kill();
        std::filesystem::remove_all(err_.parent_path());
    }

    // Sends a line and returns what it printed before its "ok" (or "pending",
    // see stored()); empty optional when the program ended first.
    std::optional<std::string> run(const std::string& line) {
        const std::string text = line + "\n";
        if (::write(toGame_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            return std::nullopt;
        ++sent_;
        std::string printed;
        for (;;) {
            const std::size_t nl = buffer_.find('\n');
            if (nl == std::string::npos) {
                char chunk[65536];
                const ssize_t n = ::read(fromGame_, chunk, sizeof chunk);
                if (n <= 0) return std::nullopt;
                buffer_.append(chunk, static_cast<std::size_t>(n));
                continue;
            }
            std::string got = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            const std::string number = std::to_string(sent_);
            if (got == "ok " + number || got == "pending " + number) {
                stored_ = got.starts_with("ok");
                return printed;
            }
            printed += got;
        }
    }
    nlohmann::json dump() {
        std::optional<std::string> s = run("dump -");
        return s ? nlohmann::json::parse(*s) : nlohmann::json();
    }
    // Closes the script and returns the exit status.
    int finish() {
        ::close(toGame_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        ::close(fromGame_);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void kill() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        ::close(toGame_);
        ::close(fromGame_);
    }
    // The last line run was acknowledged "ok": its changes are stored.
    bool stored() const { return stored_; }
    std::string err() const {
        std::stringstream s;
        s << std::ifstream(err_).rdbuf();
        return s.str();
    }

  private:
    pid_t pid_ = -1;
    int toGame_ = -1, fromGame_ = -1;
    std::size_t sent_ = 0;
    bool stored_ = false;
    std::string buffer_;
    std::filesystem::path err_;
};

}  // namespace surati::testing
