#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/Options.h"

namespace surati {

class Program;
class Runner;
class Player;

// The runner's progress codes: `progress-code` prints "code CODE" on `out`;
// `import-progress CODE` replaces the progress as a player's confirmation
// does, and the game starts again on it; `restore-progress` brings back, once,
// what the last import replaced (see docs/automation.md).
void addProgressCommands(Runner& runner, Program& program, Player& player, std::ostream& out);

// --export-progress (no code) and --import-progress CODE on the data folder's
// store, without a game: the code, or one line of what was imported, on `out`.
// Returns the exit status: 0, 1 when the store cannot be used, 2 for a code
// refused (one line on `err`, nothing changed).
int progressCodeOnce(const Options& options, const std::optional<std::string>& code,
                     std::ostream& out, std::ostream& err);

}  // namespace surati
