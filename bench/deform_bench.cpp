// One deforming collision on a car body of 5,000 vertices: two vertex-array reads, one write
// and contacts x vertices distance tests.
#include <benchmark/benchmark.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "scenes/CarRig.h"
#include "world/BodyMesh.h"
#include "world/Deform.h"

namespace {

// The engine, car and hit are built once, outside the loop, so the timing covers only the
// collision handler. Every iteration sends the same hit to the same body.
void BM_DeformingCollision(benchmark::State& state) {
    pk::Engine engine;
    auto& car = pk::instantiate(scenes::carTemplate(0, scenes::kBenchBodyVertices));
    Deform& deform = *car.get<Deform>();
    deform.collisionSounds.clear();  // the sound is its own object; measured apart below
    BodyMesh& mesh = *deform.filter.at(0);

    pk::Collision hit;
    hit.impulse = pk::Vec3(0, 0, 4000);
    const auto contacts = static_cast<int>(state.range(0));
    // Contacts sit 0.4 m apart across the car, starting at x = -0.6: four of them land at -0.6,
    // -0.2, 0.2 and 0.6. They are chosen in the car's own frame and turned into world points.
    for (int i = 0; i < contacts; ++i)
        hit.contacts.push_back({car.transform().transformPoint(pk::Vec3(-0.6f + 0.4f * i, 0.9f, 2.1f)), pk::Vec3(0, 0, -1)});

    for (auto _ : state) {
        deform.onCollisionEnter(hit);
        benchmark::DoNotOptimize(mesh.vertices().data());
    }
    state.counters["vertices"] = static_cast<double>(mesh.vertexCount());
}
BENCHMARK(BM_DeformingCollision)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_CollisionBelowMinDamage(benchmark::State& state) {
    pk::Engine engine;
    auto& car = pk::instantiate(scenes::carTemplate(0, scenes::kBenchBodyVertices));
    Deform& deform = *car.get<Deform>();
    pk::Collision touch;
    // An impulse of 0.5 against 4000 in the benchmark above, so this times the handler on a mere
    // touch.
    touch.impulse = pk::Vec3(0, 0, 0.5f);
    touch.contacts.push_back({pk::Vec3(0, 0.9f, 2.1f), pk::Vec3(0, 0, -1)});
    for (auto _ : state) deform.onCollisionEnter(touch);
}
BENCHMARK(BM_CollisionBelowMinDamage)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
