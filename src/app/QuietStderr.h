#pragma once

#include <fcntl.h>
#include <unistd.h>

namespace surati {

// Silences the process's standard error while it lives. The libraries below
// SDL print pages of their own when a machine has no sound card or display;
// the one line this program says is enough.
class QuietStderr {
  public:
    // Close-on-exec, so that a program the game starts inherits neither.
    QuietStderr() : saved_(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0)) {
        int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            dup2(null, STDERR_FILENO);
            close(null);
        }
    }
    ~QuietStderr() {
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_;
};

}  // namespace surati
