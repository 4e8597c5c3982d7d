// What asking for the network costs the game: the machine asked afresh (its
// interfaces listed) against an answer kept from less than a second ago, with
// an empty call as the baseline.
#include <benchmark/benchmark.h>

#include "platform/SystemNetwork.h"

namespace {

void NetworkBaseline(benchmark::State& state) {
    bool up = true;
    for (auto _ : state) benchmark::DoNotOptimize(up);
}
BENCHMARK(NetworkBaseline);

void NetworkAskTheMachine(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(platform::systemHasNetwork());
}
BENCHMARK(NetworkAskTheMachine);

void NetworkKeptAnswer(benchmark::State& state) {
    platform::SystemNetwork network;
    for (auto _ : state) benchmark::DoNotOptimize(network.connected());
}
BENCHMARK(NetworkKeptAnswer);

}  // namespace
