// A whole level simulated headless: the player car driving among 40 traffic cars, with the
// level rig (flow, countdown, header, camera) running. Reports how much faster than real time
// it runs and how much of the time is spent outside Bullet, beside the proof that the level
// was running: never paused, never decided, every physics step taken, the car moving and
// clear of the walls.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/engine/Engine.h"
#include "platform/engine/StoredSettings.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/vehicle/Vehicle.h"
#include "BusyLevel.h"

namespace {

void BM_LevelWithTraffic(benchmark::State& state) {
    pk::StoredSettings memory("");
    pk::StoredSettings::setCurrent(&memory);
    const scenes::LevelDescription level = bench::busyLevel();
    constexpr int kFrames = 600;  // 10 s of game time at 60 frames a second
    double simulated = 0.0, wall = 0.0, insideBullet = 0.0;
    bench::LevelWatch watch;
    for (auto _ : state) {
        pk::Engine engine;
        bench::playLevel(engine, level);
        engine.frame(1.0 / 60.0);
        auto& physics = pk::PhysicsWorld::current();
        physics.resetStats();
        watch = {};
        watch.frame();

        double seconds = 0.0;  // the frames alone, the watch's look at each left out
        for (int i = 0; i < kFrames; ++i) {
            const auto begin = std::chrono::steady_clock::now();
            if (auto car = pk::Vehicle::active()) car->throttle = bench::kDrivePedal;
            engine.frame(1.0 / 60.0);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            watch.frame();
        }
        state.SetIterationTime(seconds);
        wall += seconds;
        simulated += kFrames / 60.0;
        insideBullet += physics.stats().simulationSeconds;
        if (!watch.checkRunning(state, kFrames * 5 / 6, 8.0)) break;
    }
    state.counters["realtime_factor"] = simulated / wall;
    state.counters["share_outside_bullet"] = 1.0 - insideBullet / wall;
    watch.report(state);
    pk::StoredSettings::setCurrent(nullptr);
}
BENCHMARK(BM_LevelWithTraffic)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

PK_BENCHMARK_MAIN();
