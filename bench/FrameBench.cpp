// The cost of one frame of game logic, without drawing, on the program as it
// runs (the store on disk, the simulated adverts): an idle screen, a frame
// with a tap, and the frames of a level's reveals.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "answer/AllSymbolsScr.h"
#include "answer/Typing.h"
#include "app/Program.h"
#include "game/GameController.h"

namespace {

namespace fs = std::filesystem;

struct Game {
    fs::path dir;
    std::unique_ptr<surati::Program> program;

    explicit Game(bool play) {
        std::string pattern = (fs::temp_directory_path() / "surati-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        surati::Options options;
        options.headless = true;
        options.dataDir = dir;
        options.seed = 1;
        program = surati::Program::create(options, std::cerr);
        program->frame();
        if (play) tapButton("Play");
        // Let every slide, fade and reveal finish: an idle screen.
        for (int i = 0; i < 180; ++i) program->frame();
    }
    ~Game() {
        program.reset();
        fs::remove_all(dir);
    }
    platform::Engine& engine() { return program->engine(); }
    void tapAt(platform::Vec2 p) {
        engine().input().press(p);
        engine().input().release(p);
        program->frame();
    }
    void tapButton(const std::string& operation) {
        for (const platform::Node& n : engine().scene().drawOrder()) {
            if (n.button() && n.button()->operation == operation && n.visible()) {
                tapAt(n.worldRect().center());
                return;
            }
        }
        std::abort();
    }
};

void FrameIdleMenu(benchmark::State& state) {
    Game game(false);
    for (auto _ : state) game.program->frame();
}
BENCHMARK(FrameIdleMenu);

void FrameIdleGame(benchmark::State& state) {
    Game game(true);
    for (auto _ : state) game.program->frame();
}
BENCHMARK(FrameIdleGame);

// A tile tap puts its letter into the first slot; the next iteration's tap
// on that slot gives it back: every frame carries a tap that changes the board.
void FrameWithTap(benchmark::State& state) {
    Game game(true);
    surati::GameController& gc = *game.program->game();
    const platform::Vec2 tile =
        gc.Klavyaturan[static_cast<std::size_t>(gc.tar[1])].worldRect().center();
    bool placed = false;
    for (auto _ : state) {
        game.tapAt(placed ? gc.CurrSymbols[0].worldRect().center() : tile);
        placed = !placed;
    }
    if (surati::AllSymbolsScr::lettersPressed > 1) state.SkipWithError("taps did not land");
}
BENCHMARK(FrameWithTap);

// The same two moves typed: the tile's letter, then Backspace. Against
// FrameWithTap, the cost of finding the spot a key stands for.
void FrameWithTypedKey(benchmark::State& state) {
    Game game(true);
    surati::GameController& gc = *game.program->game();
    const std::string letter =
        gc.Klavyaturan[static_cast<std::size_t>(gc.tar[1])].child("Text").getText();
    bool placed = false;
    for (auto _ : state) {
        if (surati::typeKey(game.engine(), placed ? surati::Key::Backspace : surati::Key::Letter,
                            letter) != surati::KeyStep::Delivered)
            state.SkipWithError("a key found no tap");
        game.program->frame();
        placed = !placed;
    }
    if (surati::AllSymbolsScr::lettersPressed > 1) state.SkipWithError("keys did not land");
}
BENCHMARK(FrameWithTypedKey);

// The frames right after a level is set up: 14 tiles and the slots fading in
// one after another, the picture and frame fading, the cells reset.
void FrameOfTheReveals(benchmark::State& state) {
    Game game(true);
    surati::GameController& gc = *game.program->game();
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 40 == 0) {
            state.PauseTiming();
            for (platform::Node& slot : gc.CurrSymbols) slot.destroy();
            game.program->frame();
            gc.RefreshGame();
            state.ResumeTiming();
        }
        game.program->frame();
    }
}
BENCHMARK(FrameOfTheReveals);

}  // namespace
