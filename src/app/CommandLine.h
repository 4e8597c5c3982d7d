#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <variant>

#include "app/Options.h"

namespace surati {

// What the command line asks for.
struct CommandLine {
    Options options;
    bool ack = false;  // with a script: "ok N" after each completed line
    // One-shots on the data folder's progress, instead of a game.
    bool exportProgress = false;
    std::optional<std::string> importProgress;
};

// The options of the program (README.md and docs/automation.md list them).
// A value that would be changed to fit (a negative or too large seed, an
// empty folder or script name, a latency no double holds) is refused. Returns
// the command line, or the exit status to end with at once, having printed
// the help (0) or one line saying what is wrong.
std::variant<CommandLine, int> parseCommandLine(int argc, const char* const* argv,
                                                std::ostream& out, std::ostream& err);

}  // namespace surati
