#pragma once

#include <algorithm>
#include <ostream>
#include <streambuf>
#include <string>

namespace surati {

// A stream buffer that passes everything on to another stream and keeps the
// first lines too, to be shown again elsewhere (a message box).
class KeptLines : public std::streambuf {
  public:
    explicit KeptLines(std::ostream& to) : to_(to) {}
    const std::string& kept() const { return kept_; }

  protected:
    int overflow(int c) override {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        keep(&ch, 1);
        to_.put(ch);
        return to_ ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        keep(s, n);
        to_.write(s, n);
        return to_ ? n : 0;
    }
    int sync() override { return to_.flush() ? 0 : -1; }

  private:
    static constexpr std::size_t kKeep = 4096;  // a few lines; a message box holds no more
    void keep(const char* s, std::streamsize n) {
        if (kept_.size() < kKeep) kept_.append(s, std::min<std::size_t>(n, kKeep - kept_.size()));
    }
    std::ostream& to_;
    std::string kept_;
};

}  // namespace surati
