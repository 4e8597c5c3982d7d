// The cost of one frame of game logic, without drawing, on the program as it
// runs (the store on disk, the simulated adverts): an idle screen, a frame
// with a tap, and the frames of a level's reveals.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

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

// The bare baseline: work of a frame's kind with none of the game's code in
// it, a walk up a plain tree of 400 objects from each (as a hit test walks)
// and a sort of their orders. The frames below are read as ratios to it,
// taken in the same run: a busy machine slows both alike.
void FrameBare(benchmark::State& state) {
    struct Plain {
        int parent;
        float x, y;
        int order;
    };
    std::vector<Plain> tree(400);
    for (int i = 0; i < static_cast<int>(tree.size()); ++i)
        tree[static_cast<std::size_t>(i)] = {i == 0 ? -1 : (i - 1) / 4, static_cast<float>(i % 7),
                                             static_cast<float>(i % 5), i * 7 % 3};
    std::vector<int> orders(tree.size());
    for (auto _ : state) {
        float sum = 0.f;
        for (std::size_t i = 0; i < tree.size(); ++i) {
            for (int at = static_cast<int>(i); at >= 0;
                 at = tree[static_cast<std::size_t>(at)].parent)
                sum += tree[static_cast<std::size_t>(at)].x * 0.5f +
                       tree[static_cast<std::size_t>(at)].y;
        }
        for (std::size_t i = 0; i < tree.size(); ++i) orders[i] = tree[i].order;
        std::stable_sort(orders.begin(), orders.end());
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(orders.data());
    }
}
BENCHMARK(FrameBare);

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
