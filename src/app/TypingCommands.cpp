#include "app/TypingCommands.h"

#include "app/Program.h"
#include "app/Runner.h"
#include "platform/Strings.h"

namespace surati {

void addTypingCommands(Runner& runner, Program& program, Player& player) {
    runner.add("type", [&program, &player](const std::vector<std::string>& a) -> std::string {
        if (a.size() != 1) return "type takes one word of text";
        // Each character is one key and its frame; one that stands for no
        // letter does nothing.
        for (const std::string& c : platform::splitLetters(a[0])) {
            if (program.device().quitRequested()) break;
            player.key(c);
        }
        return {};
    });
    runner.add("key", [&player](const std::vector<std::string>& a) -> std::string {
        // The names a player's keyboard gives, as the window and the page take them.
        if (a.size() != 1 || !player.key(a[0]))
            return "key takes Backspace, Enter, Escape, Tab, Shift+Tab, Space or a character";
        return {};
    });
}

}  // namespace surati
