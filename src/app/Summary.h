#pragma once

#include <string>

namespace surati {

class Program;

// A few lines for a person: the level on screen, the balance, the tiles and
// the slots.
std::string describeLevel(Program& program);

}  // namespace surati
