// surati: a picture-word puzzle in Georgian.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <variant>

#include "app/CommandLine.h"
#include "app/KeptLines.h"
#include "app/Program.h"
#include "app/Runner.h"
#include "app/ScriptFile.h"
#include "app/Summary.h"
#include "app/WindowFrontEnd.h"
#include "app/front/Scripted.h"

int main(int argc, char** argv) {
    // A reader that has gone is a failed write, said in one line, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);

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
    // The window's display opens before anything starts a thread: in a
    // program of one thread the C library reads the input method's compose
    // table without taking a lock for each of its characters (about 12 ms).
    std::unique_ptr<surati::WindowFrontEnd> window;
    if (!options.headless) {
        window = surati::loadWindowFrontEnd(std::cerr);
        if (!window || !window->openDisplay(std::cerr)) return EXIT_FAILURE;
    }
    // Started from the desktop's menu, nobody reads standard error: what ends
    // the game before its window opens is shown in a message box as well.
    surati::KeptLines said(std::cerr);
    std::ostream startErr(&said);
    std::unique_ptr<surati::Program> program;
    bool cannotStart = false;
    auto start = [&]() -> surati::Program* {
        program = surati::Program::create(options, startErr);
        cannotStart = !program;
        return program.get();
    };
    auto fail = [&] {
        if (options.fromDesktop && !options.headless)
            surati::tellOnDesktop("თამაში ვერ დაიწყო. The game cannot start:\n\n" + said.kept());
        return EXIT_FAILURE;
    };
    if (window) {
        const int status = window->run(options, start, std::cerr);
        return cannotStart ? fail() : status;
    }
    if (!start()) return fail();

    // ---- Run ------------------------------------------------------------------------------------
    if (runner) {
        // The script plays through the session, as the window's player does.
        surati::front::Scripted player(*program);
        surati::Runner runner(
            *program, player, std::cout, std::cerr,
            surati::windowScreenshot(
                *program, [&player](platform::FrameBuilder& b) { return player.picture(b); }));
        runner.setAck(line.ack);
        return runner.run(script->stream());
    }
    if (options.quitAfterFirstFrame) {
        program->frame();
        return EXIT_SUCCESS;
    }
    // Headless without a script: play a few seconds and tell what the first
    // screen holds, its answer too (a quick check of a build).
    for (int i = 0; i < 180; ++i) program->frame();
    std::cout << surati::describeLevel(*program);
    return EXIT_SUCCESS;
}
