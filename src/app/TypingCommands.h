#pragma once

namespace surati {

class Program;
class Runner;

// The runner's keyboard: `type TEXT` and `key NAME` (see docs/automation.md).
void addTypingCommands(Runner& runner, Program& program);

}  // namespace surati
