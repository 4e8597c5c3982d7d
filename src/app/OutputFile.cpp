/*
 * Stores bytes under a path and reports the outcome as text, where an empty string means success.
 * The kind of target picks the route: an existing non-regular file is opened and written in place,
 * anything else goes through a temporary file and a rename. Both routes share one write loop, and
 * a later failure never replaces the first one's message.
 */
#include "app/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/Strings.h"

namespace surati {

namespace {

// Every byte, or errno's reason.
std::string writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? std::strerror(errno) : "nothing written";
        // A write may take fewer bytes than offered: if 4 of 10 go out, the next pass offers the
        // remaining 6.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

}  // namespace

std::string writeWhole(const std::string& path, std::string_view bytes) {
    const std::string name = "'" + platform::excerpt(path) + "'";
    if (path.empty()) return "cannot write to an empty file name";
#if SURATI_BROWSER
    // The page's module has no file system: nothing written could be read.
    (void)bytes;
    return "cannot write " + name + ": the page has no files";
#endif
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) return "cannot write " + name + ": it is a folder";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return "cannot write " + name + ": " + std::strerror(errno);
        std::string error = writeAll(fd, bytes);
        if (::close(fd) != 0 && error.empty()) error = std::strerror(errno);
        return error.empty() ? error : "cannot write " + name + ": " + error;
    }
    const std::filesystem::path target(path);
    // Same folder as the target, because rename cannot cross file systems.
    std::string temporary =
        (target.parent_path() / ("." + target.filename().string() + ".partial-XXXXXX")).string();
    // mkostemp fills in the X's in place, so `temporary` then holds the real name for the rename
    // and unlink below.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return "cannot write " + name + ": " + std::strerror(errno);
    // As an ordinary new file would be: 0666 less the umask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    std::string error = writeAll(fd, bytes);
    // Close can report a write error that came late, so it is checked before the rename.
    if (::close(fd) != 0 && error.empty()) error = std::strerror(errno);
    if (error.empty() && ::rename(temporary.c_str(), path.c_str()) != 0)
        error = std::strerror(errno);
    if (!error.empty()) {
        ::unlink(temporary.c_str());
        return "cannot write " + name + ": " + error;
    }
    return {};
}

}  // namespace surati
