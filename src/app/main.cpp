// surati: a picture-word puzzle in Georgian.
#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "app/AdCommands.h"
#include "app/Program.h"
#include "app/Runner.h"
#include "app/Summary.h"
#include "app/TypingCommands.h"
#include "app/WindowFrontEnd.h"

int main(int argc, char** argv) {
    // ---- Command line ------------------------------------------------------------------------
    surati::Options options;
    std::string dataDir;
    std::uint64_t seed = 0;
    CLI::App cli{"surati: guess the Georgian word for the hidden picture"};
    cli.set_version_flag("--version", std::string("surati ") + settings::kVersion);
    cli.add_flag("--headless", options.headless, "Run without a window");
    cli.add_option("--script", options.script,
                   "With --headless: run this command script (- for stdin)");
    cli.add_option("--data-dir", dataDir, "Folder of the saved progress");
    auto* seedOption =
        cli.add_option("--seed", seed, "Seed of the random generator (repeatable runs)");
    cli.add_flag("--offline", options.offline, "Report no network connection");
    std::string firstAds = options.firstAdsFill ? "fill" : "nofill";
    std::string secondAds = options.secondAdsFill ? "fill" : "nofill";
    cli.add_option("--ads-latency", options.adsLatency,
                   "Seconds of game time an advert takes to load (simulated ad network)")
        ->check(CLI::Validator(
            [](const std::string& s) -> std::string {
                double v = 0;
                auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
                bool ok = ec == std::errc() && end == s.data() + s.size() && std::isfinite(v);
                return ok && v >= 0 ? "" : "must be 0 or more seconds";
            },
            "SECONDS"));
    auto* firstAdsOption =
        cli.add_option("--first-ads", firstAds,
                       "Whether the first ad service has adverts (default: fill in the window)")
            ->check(CLI::IsMember({"fill", "nofill"}));
    auto* secondAdsOption =
        cli.add_option("--second-ads", secondAds,
                       "Whether the second ad service has adverts (default: fill in the window)")
            ->check(CLI::IsMember({"fill", "nofill"}));
    cli.add_option("--assets", options.assets, "Folder holding the pictures (Sprites/...)");
    cli.add_flag("--quit-after-first-frame", options.quitAfterFirstFrame,
                 "End as soon as the first frame is drawn (for timing the start-up)");
    bool ack = false;
    cli.add_flag("--ack", ack, "With --script: print \"ok N\" once line N has completed");
    CLI11_PARSE(cli, argc, argv);
    // A player in the window meets the adverts (our own simulated cards); scripts
    // get the build's defaults, so no advert stops them unasked.
    if (!options.headless && !*firstAdsOption) firstAds = "fill";
    if (!options.headless && !*secondAdsOption) secondAds = "fill";
    options.firstAdsFill = firstAds == "fill";
    options.secondAdsFill = secondAds == "fill";
    if (!dataDir.empty()) options.dataDir = dataDir;
    if (*seedOption) options.seed = seed;

    // ---- Initialisation ----------------------------------------------------------------------
    // The window's libraries load while the store opens.
    std::future<void> windowLoading;
#if SURATI_HAS_WINDOW
    if (!options.headless) windowLoading = surati::preloadWindowFrontEnd();
#endif
    std::unique_ptr<surati::Program> program = surati::Program::create(options, std::cerr);
    if (!program) return EXIT_FAILURE;

    // ---- Run ------------------------------------------------------------------------------------
    if (options.headless && !options.script.empty()) {
        surati::Runner runner(*program, std::cout, std::cerr);
        surati::addAdCommands(runner, *program);
        surati::addTypingCommands(runner, *program);
#if SURATI_HAS_WINDOW
        surati::addWindowCommands(runner, *program);
#endif
        runner.setAck(ack);
        if (options.script == "-") return runner.run(std::cin);
        std::ifstream file(options.script);
        if (!file) {
            std::cerr << "surati: cannot read the script " << options.script << '\n';
            return 2;
        }
        return runner.run(file);
    }
#if SURATI_HAS_WINDOW
    if (!options.headless) return surati::runWindow(*program, std::cerr);
#endif
    if (options.quitAfterFirstFrame) {
        program->frame();
        return EXIT_SUCCESS;
    }
    // Without a window: play a few seconds and tell what the first screen holds.
    for (int i = 0; i < 180; ++i) program->frame();
    std::cout << surati::describeLevel(*program);
    return EXIT_SUCCESS;
}
