// surati: a picture-word puzzle in Georgian.
#include <cstdlib>
#include <iostream>
#include <variant>

#include "app/CommandLine.h"
#include "app/Program.h"
#include "app/Runner.h"
#include "app/ScriptFile.h"
#include "app/Summary.h"
#include "app/WindowFrontEnd.h"

int main(int argc, char** argv) {
    // ---- Command line ---------------------------------------------------------------------------
    auto parsed = surati::parseCommandLine(argc, argv, std::cout, std::cerr);
    if (const int* status = std::get_if<int>(&parsed)) return *status;
    const surati::CommandLine& line = std::get<surati::CommandLine>(parsed);
    const surati::Options& options = line.options;
    const bool runner = options.headless && !options.script.empty();

    // ---- Initialisation -------------------------------------------------------------------------
    // The script first: a program that opens its files before it has checked
    // its standard input could be handed one of them as that input.
    std::unique_ptr<surati::ScriptFile> script;
    if (runner) {
        std::string error;
        script = surati::ScriptFile::open(options.script, error);
        if (!script) {
            std::cerr << "surati: " << error << '\n';
            return 2;
        }
    }
    // The window's libraries load while the store opens.
    std::future<void> windowLoading;
    if (!options.headless) windowLoading = surati::preloadWindowFrontEnd();
    std::unique_ptr<surati::Program> program = surati::Program::create(options, std::cerr);
    if (!program) return EXIT_FAILURE;

    // ---- Run ------------------------------------------------------------------------------------
    if (runner) {
        surati::Runner runner(*program, std::cout, std::cerr, surati::windowScreenshot(*program));
        runner.setAck(line.ack);
        return runner.run(script->stream());
    }
    if (!options.headless) return surati::playInWindow(*program, std::cerr);
    if (options.quitAfterFirstFrame) {
        program->frame();
        return EXIT_SUCCESS;
    }
    // Without a window: play a few seconds and tell what the first screen holds.
    for (int i = 0; i < 180; ++i) program->frame();
    std::cout << surati::describeLevel(*program);
    return EXIT_SUCCESS;
}
