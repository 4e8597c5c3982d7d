#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// UTF-8 text split into its code points, each as its own string.
std::vector<std::string> splitLetters(std::string_view utf8);
// Upper-cases Latin letters and leaves every other letter alone; in particular
// the Georgian letters keep their code points (U+10D0..U+10F0 are never mapped
// to U+1C90..U+1CBF), so an answer and the tiles that spell it look alike.
std::string toUpper(std::string_view utf8);

// Well-formed UTF-8: no stray or missing continuation byte, no overlong form,
// no surrogate, nothing past U+10FFFF.
bool validUtf8(std::string_view text);

// Outside input quoted in a one-line message: at most `limit` bytes of it,
// control bytes and quotes escaped (\x1b, \'), C1 controls as \u009b and bytes
// that are no UTF-8 as \xff, "..." when cut.
std::string excerpt(std::string_view text, std::size_t limit = 40);

}  // namespace platform
