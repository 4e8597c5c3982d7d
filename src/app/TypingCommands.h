#pragma once

namespace surati {

class Program;
class Runner;
class Player;

// The runner's keyboard: `type TEXT` and `key NAME` (see docs/automation.md).
void addTypingCommands(Runner& runner, Program& program, Player& player);

}  // namespace surati
