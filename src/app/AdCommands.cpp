/*
 * Registers three commands on the runner that steer the simulated device and its adverts from a
 * script. Each handler checks its words first and changes nothing when they don't fit, returning
 * the text that says why; an empty string means the command was carried out. The handlers hold
 * references, so the program and the player must outlive their use.
 */
#include "app/AdCommands.h"

#include "app/Program.h"
#include "app/Runner.h"

namespace surati {

namespace {

// `fill` is written only for a known word; for any other it keeps the caller's value.
bool parseFill(const std::string& word, bool& fill) {
    if (word != "fill" && word != "nofill") return false;
    fill = word == "fill";
    return true;
}

// The comparison also turns down NaN, which is not >= 0; zero passes.
bool parseSeconds(const std::string& s, double& value) {
    return parseDecimal(s, value) && value >= 0;
}

}  // namespace

void addAdCommands(Runner& runner, Program& program, Player& player) {
    runner.add("network", [&program](const std::vector<std::string>& a) -> std::string {
        if (a.size() != 1 || (a[0] != "on" && a[0] != "off")) return "network takes on or off";
        program.device().setNetwork(a[0] == "on");
        return {};
    });
    runner.add("ads", [&program](const std::vector<std::string>& a) -> std::string {
        const char* usage = "ads takes first|second fill|nofill, or latency SECONDS";
        if (a.size() != 2) return usage;
        if (a[0] == "latency") {
            double s = 0;
            if (!parseSeconds(a[1], s)) return usage;
            program.ads().setLatency(s);
            return {};
        }
        bool fill = false;
        if ((a[0] != "first" && a[0] != "second") || !parseFill(a[1], fill)) return usage;
        program.ads().setFill(
            a[0] == "first" ? platform::AdService::First : platform::AdService::Second, fill);
        return {};
    });
    // The check leaves three words, so the last branch can only be `fail`. With no advert to end,
    // the command returns before running a frame, so a refused command doesn't advance the game.
    runner.add("advert", [&program, &player](const std::vector<std::string>& a) -> std::string {
        if (a.size() != 1 || (a[0] != "finish" && a[0] != "close" && a[0] != "fail"))
            return "advert takes finish, close or fail";
        platform::SimulatedAdNetwork& ads = program.ads();
        bool ended = a[0] == "finish" ? ads.finish() : a[0] == "close" ? ads.close() : ads.fail();
        if (!ended) return "no advert is on screen";
        player.frame();  // the result reaches the game on this frame
        return {};
    });
}

}  // namespace surati
