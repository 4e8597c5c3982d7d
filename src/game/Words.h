/*
 * Declares two fixed-size tables of string views, with their lengths as compile-time constants.
 */
#pragma once

#include <array>
#include <string_view>

namespace surati {

inline constexpr int kLevelCount = 415;
inline constexpr int kAlphabetSize = 33;

const std::array<std::string_view, kLevelCount>& wordList();
const std::array<std::string_view, kAlphabetSize>& alphabet();

}  // namespace surati
