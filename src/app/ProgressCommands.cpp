/*
 * Adds the script commands that print, replace and bring back the stored progress. The two that
 * change the store restart the program only once the change has succeeded, then play one frame,
 * because a restarted program has no started game before its first frame. The commands keep
 * references to their arguments, which must outlive the runner.
 */
#include "app/ProgressCommands.h"

#include <ostream>
#include <variant>

#include "app/Program.h"
#include "app/Runner.h"
#include "game/ProgressCode.h"

namespace surati {

void addProgressCommands(Runner& runner, Program& program, Player& player, std::ostream& out) {
    runner.add("progress-code", [&program, &out](const std::vector<std::string>& a) -> std::string {
        if (!a.empty()) return "progress-code takes nothing";
        out << "code " << progressCode(storedProgress(program.prefs())) << '\n';
        return {};
    });
    runner.add("import-progress",
               [&program, &player](const std::vector<std::string>& a) -> std::string {
                   if (a.size() != 1) return "import-progress takes a progress code";
                   auto read = readProgressCode(a[0]);
                   // The result holds either the reason for a refusal or the progress read; a
                   // refusal leaves before the store is touched.
                   if (const std::string* why = std::get_if<std::string>(&read)) return *why;
                   importProgress(program.prefs(), std::get<Progress>(read));
                   program.restart();
                   player.frame();  // the game's first frame on the new progress
                   return {};
               });
    runner.add("restore-progress",
               [&program, &player](const std::vector<std::string>& a) -> std::string {
                   if (!a.empty()) return "restore-progress takes nothing";
                   if (std::string why = restoreProgress(program.prefs()); !why.empty()) return why;
                   program.restart();
                   player.frame();
                   return {};
               });
}

}  // namespace surati
