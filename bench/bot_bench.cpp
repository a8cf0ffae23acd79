// The autoplay bot playing whole levels headless through the real physics: how many times
// faster than real time a level plays, with the level rig, the traffic and the bot running;
// a level the bot did not win fails the run.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bot/LevelRun.h"
#include "platform/engine/Engine.h"
#include "platform/engine/StoredSettings.h"
#include "scenes/BuildList.h"
#include "Proof.h"

namespace {

void BM_BotPlaysLevel(benchmark::State& state) {
    const int index = static_cast<int>(state.range(0));
    pk::StoredSettings memory("");
    pk::StoredSettings::setCurrent(&memory);
    double simulated = 0.0, wall = 0.0;
    bool won = true;
    for (auto _ : state) {
        pk::Engine engine;
        scenes::registerBuildList(engine);
        scenes::makeLongLivedServices();
        const auto begin = std::chrono::steady_clock::now();
        const bot::RunResult r = bot::playLevel(engine, index, RouteDriver::Mode::Route, 600.0);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(seconds);
        wall += seconds;
        simulated += r.seconds;
        won = won && r.won;
    }
    state.counters["realtime_factor"] = simulated / wall;
    state.counters["won"] = won ? 1 : 0;
    bench::require(state, won, "won=1 (every run played to the bot's park)");
    pk::StoredSettings::setCurrent(nullptr);
}
// A short level, the long final one (traffic, a barrier, reversing) and the scene after them.
BENCHMARK(BM_BotPlaysLevel)->Arg(1)->Arg(30)->Arg(31)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

PK_BENCHMARK_MAIN();
