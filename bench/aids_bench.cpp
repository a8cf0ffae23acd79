// What the reversing guide lines cost a frame: level 17 built headless, the car standing in
// reverse, its steering held or swinging from lock to lock (the strip then worked out afresh
// every frame); with the lines switched on and off.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/PlayerAids.h"
#include "platform/engine/Engine.h"
#include "platform/engine/StoredSettings.h"
#include "platform/vehicle/Vehicle.h"
#include "scenes/BuildList.h"

namespace {

void BM_ReversingFrame(benchmark::State& state) {
    pk::StoredSettings memory("");
    pk::StoredSettings::setCurrent(&memory);
    memory.setString("HC", "RHS");  // not a first run
    PlayerAids::set(PlayerAids::Aid::GuideLines, state.range(0) != 0, memory);
    const bool swing = state.range(1) != 0;
    {
        pk::Engine engine;
        scenes::registerBuildList(engine);
        scenes::makeLongLivedServices();
        engine.loadSceneNow(17);
        engine.frame(1.0 / 60.0);
        pk::Vehicle* car = pk::Vehicle::active().get();
        if (!car) {
            state.SkipWithError("no player car");
        } else {
            car->changeGear(-1);
            car->brake = 1.0f;  // standing: the steering alone moves the strip
            int frame = 0;
            for (auto _ : state) {
                car->steering = swing ? std::sin(static_cast<float>(frame++) * 0.05f) : 0.5f;
                engine.frame(1.0 / 60.0);
            }
        }
    }
    pk::StoredSettings::setCurrent(nullptr);
}
BENCHMARK(BM_ReversingFrame)
    ->ArgNames({"lines", "swing"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
