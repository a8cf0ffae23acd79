// What the reversing guide lines cost a frame: level 17 built headless, the car standing in
// reverse, its steering held or swinging from lock to lock (the strip then worked out afresh
// every frame); with the lines switched on and off. Checked: the car stood in reverse the
// whole time, and the lines showed exactly when switched on.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/PlayerAids.h"
#include "platform/engine/Engine.h"
#include "platform/engine/StoredSettings.h"
#include "platform/vehicle/Vehicle.h"
#include "scenes/BuildList.h"
#include "world/GuideLines.h"
#include "Proof.h"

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
            const GuideLines* lines = car->object().get<GuideLines>();
            const bool linesWanted = state.range(0) != 0;
            int frame = 0, framesAsClaimed = 0;
            for (auto _ : state) {
                car->steering = swing ? std::sin(static_cast<float>(frame++) * 0.05f) : 0.5f;
                engine.frame(1.0 / 60.0);
                framesAsClaimed += car->gear() == -1 && car->speedKmh() < 1.0f && lines && lines->shown() == linesWanted;
            }
            state.counters["frames_not_as_claimed"] = double(state.iterations()) - framesAsClaimed;
            bench::require(state, framesAsClaimed == int(state.iterations()),
                           "frames_not_as_claimed=0 (standing in reverse, the lines shown only when on)");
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

PK_BENCHMARK_MAIN();
