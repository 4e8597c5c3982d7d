// The store's two kinds of write: the value already held (the game rewrites
// the openings count every frame) and a real change, committed and synced
// before it returns.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <vector>

#include "platform/SqlitePrefs.h"

namespace {

namespace fs = std::filesystem;

struct Store {
    fs::path dir;
    std::unique_ptr<platform::SqlitePrefs> prefs;
    Store() {
        std::string pattern = (fs::temp_directory_path() / "surati-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        prefs = platform::SqlitePrefs::open(dir, std::cerr);
        for (int i = 0; i < 36; i += 3) prefs->setInt("Kletka" + std::to_string(i), 0);
        prefs->setInt("NumberQ", 120);
        prefs->setInt("Almaz", 345);
        prefs->setString("Music", "Yes");
        prefs->setInt("ClickVandak", 3);
    }
    ~Store() {
        prefs.reset();
        fs::remove_all(dir);
    }
};

void StoreWriteUnchanged(benchmark::State& state) {
    Store store;
    for (auto _ : state) store.prefs->setInt("ClickVandak", 3);
    if (store.prefs->pendingChanges() != 0 || !store.prefs->durable())
        state.SkipWithError("the store is not healthy");
}
BENCHMARK(StoreWriteUnchanged);

// Each write alternates the value, so each is a commit with its sync. Reports
// the median and the 99th percentile of the single writes.
void StoreWriteChanged(benchmark::State& state) {
    Store store;
    std::vector<double> micros;
    micros.reserve(1 << 16);
    int value = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        store.prefs->setInt("ClickVandak", ++value % 2);
        const auto t1 = std::chrono::steady_clock::now();
        const double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        micros.push_back(s * 1e6);
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        state.counters["p50_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
        state.counters["max_us"] = micros.back();
    }
    if (store.prefs->pendingChanges() != 0) state.SkipWithError("a write failed");
}
BENCHMARK(StoreWriteChanged)->UseManualTime()->Iterations(2000);

// The advance press as one step (the opened cells removed, the level and the
// balance written), without (0) and with (1) the checkpoint it asks for: side
// by side, what the checkpoint costs the step a player waits on. The fold
// itself comes when the game rests, timed apart (rest_p50_us, rest_max_us).
void StoreLevelStep(benchmark::State& state) {
    Store store;
    const bool checkpoint = state.range(0) == 1;
    std::vector<double> micros, rests;
    int level = 120;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        {
            platform::PrefsStep step(*store.prefs);
            for (int i = 0; i < 36; i += 3) store.prefs->remove("Kletka" + std::to_string(i));
            store.prefs->setInt("NumberQ", ++level);
            store.prefs->setInt("Almaz", level * 2);
            if (checkpoint) store.prefs->checkpoint();
        }
        const auto t1 = std::chrono::steady_clock::now();
        const double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        micros.push_back(s * 1e6);
        // The game rests after each level, as in play: there the log is folded
        // when asked, or once it is long.
        const auto r0 = std::chrono::steady_clock::now();
        store.prefs->rest();
        rests.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - r0).count() * 1e6);
        // The next level's opened cells, outside the timing.
        for (int i = 0; i < 36; i += 3) store.prefs->setInt("Kletka" + std::to_string(i), 0);
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        state.counters["p50_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    }
    if (!rests.empty()) {
        std::sort(rests.begin(), rests.end());
        state.counters["rest_p50_us"] = rests[rests.size() / 2];
        state.counters["rest_max_us"] = rests.back();
    }
    if (store.prefs->pendingChanges() != 0) state.SkipWithError("a write failed");
}
BENCHMARK(StoreLevelStep)->Arg(0)->Arg(1)->UseManualTime()->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
