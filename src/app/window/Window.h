#pragma once

#include <iosfwd>

namespace surati {
class Program;
}

namespace surati::window {

// Plays the game in a window until it is closed or the game quits. Returns the
// exit status: 0, or 1 when there is no display or a font is missing (said in
// one line on `err`).
int runGameWindow(Program& program, std::ostream& err);

}  // namespace surati::window
