#pragma once

#include <istream>
#include <memory>
#include <streambuf>
#include <string>

namespace surati {

// The runner's script: a file, or standard input for "-". It is read with
// read(2), so that a script that cannot be read (a folder, a closed standard
// input, a read error midway) sets the stream's badbit instead of looking
// like an ordinary end.
class ScriptFile {
  public:
    // Null after setting `error` to one line saying why it cannot be read.
    static std::unique_ptr<ScriptFile> open(const std::string& name, std::string& error);
    ~ScriptFile();
    ScriptFile(const ScriptFile&) = delete;
    ScriptFile& operator=(const ScriptFile&) = delete;

    std::istream& stream() { return stream_; }

  private:
    class Buffer : public std::streambuf {
      public:
        explicit Buffer(int fd) : fd_(fd) {}
        int fd() const { return fd_; }

      protected:
        int_type underflow() override;

      private:
        int fd_;
        char data_[4096];
    };

    explicit ScriptFile(int fd, bool owned) : buffer_(fd), owned_(owned), stream_(&buffer_) {}

    Buffer buffer_;
    bool owned_;
    std::istream stream_;
};

}  // namespace surati
