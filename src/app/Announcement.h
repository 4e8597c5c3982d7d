#pragma once

#include <string>

namespace surati {

class Program;

// What a screen reader says of the game: the screen (the menu, a level and
// its verdict, a panel, the victory) and the control the keyboard focus is
// on, in Georgian, as the game shows them. The page puts it in a live
// region whenever it changes.
std::string announcement(Program& program);

}  // namespace surati
