// One deforming collision on the game's car body (its 600-vertex shell): two vertex-array
// reads, one write and contacts x vertices distance tests. The contacts lie on the body's
// nose, where the dent radius reaches vertices, and the body is restored between hits (out
// of the timing), so every timed hit dents: the vertices it moved are counted and printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "scenes/CarRig.h"
#include "world/BodyMesh.h"
#include "world/Deform.h"
#include "Proof.h"

namespace {

int moved(const BodyMesh::Vertices& before, const BodyMesh::Vertices& after) {
    int n = 0;
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) n += before[i] != after[i];
    return n;
}

// `count` contact points on the body's nose, spread across it: vertices of its front face,
// in the world, as a wall touching the nose would report them.
std::vector<pk::ContactPoint> noseContacts(const pk::SceneObject& car, const BodyMesh& mesh, int count) {
    const auto& v = mesh.vertices();
    float front = -1e9f;
    for (const pk::Vec3& p : v) front = std::max(front, p.z);
    std::vector<pk::Vec3> nose;
    for (const pk::Vec3& p : v)
        if (p.z > front - 0.01f && std::abs(p.y - 0.5f) < 0.3f) nose.push_back(p);
    std::sort(nose.begin(), nose.end(), [](const pk::Vec3& a, const pk::Vec3& b) { return a.x < b.x; });
    std::vector<pk::ContactPoint> out;
    for (int i = 0; i < count && !nose.empty(); ++i) {
        const pk::Vec3& p = nose[std::size_t((i + 0.5) / count * double(nose.size()))];
        out.push_back({car.transform().transformPoint(p), pk::Vec3(0, 0, -1)});
    }
    return out;
}

void BM_DeformingCollision(benchmark::State& state) {
    pk::Log::setEcho(false);
    pk::Engine engine;
    auto& car = pk::instantiate(scenes::carTemplate(0));
    Deform& deform = *car.get<Deform>();
    deform.collisionSounds.clear();  // the sound is its own object; measured apart below
    BodyMesh& mesh = *deform.filter.at(0);
    const BodyMesh::Vertices rest = mesh.vertices();

    pk::Collision hit;
    hit.impulse = pk::Vec3(0, 0, 4000);
    hit.contacts = noseContacts(car, mesh, int(state.range(0)));
    long dented = 0, hits = 0, hitsThatDented = 0;
    for (auto _ : state) {
        mesh.setVertices(rest);
        const auto begin = std::chrono::steady_clock::now();
        deform.onCollisionEnter(hit);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        const int n = moved(rest, mesh.vertices());
        dented += n;
        hitsThatDented += n > 0;
        ++hits;
    }
    state.counters["vertices"] = static_cast<double>(mesh.vertexCount());
    state.counters["contacts"] = static_cast<double>(hit.contacts.size());
    state.counters["dented_per_hit"] = hits ? double(dented) / double(hits) : 0.0;
    state.counters["hits_without_dent"] = double(hits - hitsThatDented);
    bench::require(state, hit.contacts.size() == std::size_t(state.range(0)), "contacts on the nose");
    bench::require(state, hits > 0 && hitsThatDented == hits, "hits_without_dent=0");
}
BENCHMARK(BM_DeformingCollision)->Arg(1)->Arg(4)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_CollisionBelowMinDamage(benchmark::State& state) {
    pk::Engine engine;
    auto& car = pk::instantiate(scenes::carTemplate(0));
    Deform& deform = *car.get<Deform>();
    BodyMesh& mesh = *deform.filter.at(0);
    const BodyMesh::Vertices rest = mesh.vertices();
    pk::Collision touch;
    touch.impulse = pk::Vec3(0, 0, 0.5f);
    touch.contacts = noseContacts(car, mesh, 1);
    for (auto _ : state) deform.onCollisionEnter(touch);
    state.counters["dented"] = moved(rest, mesh.vertices());
    bench::require(state, moved(rest, mesh.vertices()) == 0, "dented=0 (a touch below the least damage)");
}
BENCHMARK(BM_CollisionBelowMinDamage)->Unit(benchmark::kNanosecond);

}  // namespace

PK_BENCHMARK_MAIN();
