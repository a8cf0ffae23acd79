// Ten seconds of game time for a driven car among 40 other cars (plain boxes, or full
// vehicles), with the share of the time spent inside Bullet's stepSimulation; checked: a
// physics step every frame and the driven car moving.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/Vehicle.h"
#include "Proof.h"

namespace {

using pk::Vec3;

// Simulated seconds per run, not wall time. It sets the frame count, the expected step count and
// the numerator of the real-time factor.
constexpr double kGameSeconds = 10.0;

// Mass and box are the same for the player and the traffic vehicles. Only the player passes claim
// as true, because the benchmark finds the car it measures through Vehicle::active().
pk::Vehicle& addCar(const std::string& name, Vec3 at, bool claim) {
    auto& o = pk::create(name);
    o.transform().setLocalPosition(at);
    auto& rb = o.add<pk::RigidBody>();
    rb.setMass(1200);
    // A centre of mass below the middle of the box makes the car harder to roll while it steers
    // under throttle.
    rb.setCenterOfMass(Vec3(0, -0.3f, 0));
    o.add<pk::BoxCollider>().size = Vec3(1.8f, 0.8f, 4.2f);
    auto& v = o.add<pk::Vehicle>();
    v.claimActiveOnAwake = claim;
    return v;
}

void buildScene(bool othersAreVehicles) {
    auto& g = pk::create("Floor");
    // The floor is 1 m thick, so a centre at -0.5 puts its top face at height 0.
    g.transform().setLocalPosition(Vec3(0, -0.5f, 0));
    g.add<pk::BoxCollider>().size = Vec3(600, 1, 600);
    pk::Vehicle& player = addCar("Player", Vec3(0, 0.8f, 0), true);
    player.throttle = 1.0f;
    player.steering = 0.3f;
    for (int i = 0; i < 40; ++i) {
        // Eight columns 10 m apart and five rows 9 m apart, all ahead of the player at the origin.
        // For example, i = 13 is column 5, row 1: x = 10, z = 24.
        const Vec3 at(-40.0f + 10.0f * float(i % 8), 0.8f, 15.0f + 9.0f * float(i / 8));
        if (othersAreVehicles) {
            pk::Vehicle& v = addCar("Traffic" + std::to_string(i), at, false);
            v.throttle = 0.4f;
            // Steering cycles through -0.2, 0 and 0.2, so neighbours turn different ways.
            v.steering = (i % 3 - 1) * 0.2f;
        } else {
            // A plain box has no drivetrain or wheel rays, so it moves only by falling or being
            // pushed.
            auto& o = pk::create("Box" + std::to_string(i));
            o.transform().setLocalPosition(at + Vec3(0, 0.1f, 0));
            o.add<pk::RigidBody>().setMass(1200);
            o.add<pk::BoxCollider>().size = Vec3(1.8f, 1.4f, 4.2f);
        }
    }
}

void BM_CarAmongForty(benchmark::State& state) {
    const bool vehicles = state.range(0) != 0;
    // These totals run across all iterations; the ratios below divide sums rather than averaging
    // each run's ratio.
    double wall = 0.0, inside = 0.0, physicsStep = 0.0;
    std::int64_t steps = 0;
    double metres = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<pk::Engine>();
        buildScene(vehicles);
        engine->frame(pk::Time::kFixedStep);  // everyone joins the world
        pk::PhysicsWorld::current().resetStats();
        state.ResumeTiming();

        const pk::Vec3 from = pk::Vehicle::active()->transform().position();
        const auto begin = std::chrono::steady_clock::now();
        // Adding 0.5 rounds to the nearest whole frame; a quotient a hair under 500 would
        // otherwise be cut to 499.
        const int frames = int(kGameSeconds / pk::Time::kFixedStep + 0.5);
        for (int i = 0; i < frames; ++i) engine->frame(pk::Time::kFixedStep);
        // Timed by hand over the frames alone, the same span the physics statistics cover since
        // their reset, so the shares compare like with like.
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        const auto& stats = pk::PhysicsWorld::current().stats();
        inside += stats.simulationSeconds;
        physicsStep += stats.physicsStepSeconds;
        steps += stats.steps;
        // Straight-line distance from start to end, which is shorter than the curved path the
        // steered car drives.
        metres += glm::distance(from, pk::Vehicle::active()->transform().position());

        state.PauseTiming();
        // Destroyed here while timing is paused; left to the end of the scope, the teardown would
        // be timed.
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["realtime_factor"] = kGameSeconds * double(state.iterations()) / wall;
    state.counters["step_simulation_share"] = inside / wall;
    state.counters["outside_share"] = 1.0 - inside / wall;
    state.counters["physics_step_share"] = physicsStep / wall;
    state.counters["us_per_step"] = 1e6 * wall / double(steps);
    const double iterations = double(state.iterations());
    const double stepsPerRun = double(steps) / iterations;
    state.counters["physics_steps"] = stepsPerRun;
    state.counters["car_metres"] = metres / iterations;
    bench::require(state, stepsPerRun == kGameSeconds / pk::Time::kFixedStep, "physics_steps=500 a run") &&
        bench::require(state, metres / iterations > 20.0, "the driven car moved 20 m or more a run");
}
BENCHMARK(BM_CarAmongForty)->ArgName("vehicles")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

PK_BENCHMARK_MAIN();
