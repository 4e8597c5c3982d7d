#include "app/TypingCommands.h"

#include "answer/Typing.h"
#include "app/Program.h"
#include "app/Runner.h"
#include "platform/Strings.h"

namespace surati {

namespace {

// One key and the frame that takes its tap, as the runner's `tap` is one
// frame; every command ends its frames, so no earlier tap is waiting.
void press(Program& program, Key key, std::string_view character = {}) {
    typeKey(program.engine(), key, character);
    program.frame();
}

}  // namespace

void addTypingCommands(Runner& runner, Program& program) {
    runner.add("type", [&program](const std::vector<std::string>& a) -> std::string {
        if (a.size() != 1) return "type takes one word of text";
        // Each character is one key; one that stands for no letter does nothing.
        for (const std::string& c : platform::splitLetters(a[0])) {
            if (program.device().quitRequested()) break;
            press(program, Key::Letter, c);
        }
        return {};
    });
    runner.add("key", [&program, &runner](const std::vector<std::string>& a) -> std::string {
        if (a.size() != 1) return "key takes Backspace, Enter or Escape";
        if (a[0] == "Backspace") {
            press(program, Key::Backspace);
        } else if (a[0] == "Enter") {
            press(program, Key::Enter);
        } else if (a[0] == "Escape") {
            runner.backKey();  // as `back`
        } else {
            return "key takes Backspace, Enter or Escape";
        }
        return {};
    });
}

}  // namespace surati
