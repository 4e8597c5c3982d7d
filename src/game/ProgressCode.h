#pragma once

// The player's whole progress as a short code to carry to another device: the
// same in the window and the page. Letters and digits that cannot be taken
// for one another (no 0, 1, I or O), in groups of four, a version first and a
// check last.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Prefs.h"

namespace surati {

// The stored keys of the game, as a code carries them.
using Progress = std::map<std::string, platform::PrefValue>;

// The code of what `stored` holds of the game's keys; a value the game could
// not use (a level past the last, a negative count) is left out, as absent.
std::string progressCode(const Progress& stored);

// The progress a code holds, or one line saying why it is refused: a wrong
// check, an unknown version, too long, a character outside the alphabet, a
// value out of its range. Case, spaces and dashes are free.
std::variant<Progress, std::string> readProgressCode(std::string_view code);

// What a code holds, in one line: "Lv. 12, 340 diamonds".
std::string progressSummary(const Progress& progress);

// The key that keeps the progress an import replaced, as a code, so that it
// can be brought back once.
inline constexpr const char* kProgressKeptAside = "ProgressKeptAside";

// Replaces the game's keys by `progress`, in one store step, keeping what they
// held under kProgressKeptAside.
void importProgress(platform::Prefs& prefs, const Progress& progress);

// Brings back the progress the last import replaced, once: the kept code
// goes. Returns "" or why not.
std::string restoreProgress(platform::Prefs& prefs);

// The game's keys as `prefs` holds them now.
Progress storedProgress(const platform::Prefs& prefs);

// The code of a version and its payload bytes, grouped and with its check
// (progressCode's own; tests forge codes with it).
std::string codeOfPayload(int version, const std::vector<std::uint8_t>& bytes);

}  // namespace surati
