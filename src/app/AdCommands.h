#pragma once

namespace surati {

class Program;
class Runner;
class Player;

// The runner's commands for the device's network and the simulated ad
// network: `network`, `ads` and `advert` (see docs/automation.md).
void addAdCommands(Runner& runner, Program& program, Player& player);

}  // namespace surati
