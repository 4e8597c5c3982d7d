/*
 * Opens a script by name, or standard input, and feeds it to an std::istream in blocks of up to
 * 4096 bytes. The descriptor is checked before a ScriptFile is built, so a caller gets either a
 * readable object or a one-line reason. After that the stream calls underflow each time its block
 * is used up.
 */
#include "app/ScriptFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/Strings.h"

namespace surati {

std::unique_ptr<ScriptFile> ScriptFile::open(const std::string& name, std::string& error) {
    const bool standardInput = name == "-";
    const std::string what =
        standardInput ? std::string("standard input") : "'" + platform::excerpt(name) + "'";
    const int fd = standardInput ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    // For "-" nothing is opened, so fstat is what finds a closed standard input.
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        error = "cannot read the script " + what + ": " + std::strerror(errno);
        return nullptr;
    }
    if (S_ISDIR(st.st_mode)) {
        error = "cannot read the script " + what + ": it is a folder";
        if (!standardInput) ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<ScriptFile>(new ScriptFile(fd, !standardInput));
}

ScriptFile::~ScriptFile() {
    if (owned_) ::close(buffer_.fd());
}

// A failed read throws: the stream takes that as badbit (it does not rethrow).
ScriptFile::Buffer::int_type ScriptFile::Buffer::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    ssize_t n;
    do {
        // A signal that arrives before any data gives EINTR, which is no failure, so the read is
        // tried again.
        n = ::read(fd_, data_, sizeof data_);
    } while (n < 0 && errno == EINTR);
    if (n < 0) throw std::system_error(errno, std::generic_category(), "cannot read the script");
    if (n == 0) return traits_type::eof();
    setg(data_, data_, data_ + n);
    return traits_type::to_int_type(*gptr());
}

}  // namespace surati
