#pragma once

#include <string>

#include "platform/Scene.h"

namespace surati {

class Program;

// What a screen reader says of the game: the screen (the menu, a level and
// its verdict, a panel, the victory) and the control the keyboard focus is
// on, in Georgian, as the game shows them. The page puts it in a live
// region whenever it changes.
std::string announcement(Program& program);
// What one control is called there, with its state where it has one.
std::string spokenName(Program& program, const platform::Node& control);

}  // namespace surati
