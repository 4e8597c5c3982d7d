#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace surati {

class Program;

// The runner's picture of the game at this moment: frame, time, the store,
// every scene object, the hub's state, and what was played and opened since
// the previous snapshot (taking a snapshot consumes those two lists).
nlohmann::json snapshot(Program& program, std::vector<std::string> links);

}  // namespace surati
