// Frame cost of many behaviours and routines, and the cost of loading a large scene; each
// checks that the frames did run every behaviour and resume a tenth of the routines, and
// that the scene loaded holds every object.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "Proof.h"

namespace {

class Spinner : public pk::Component {
    PK_COMPONENT(Spinner)
public:
    void update() override {
        angle += 90.0f * static_cast<float>(pk::Time::deltaTime());
        if (angle > 360.0f) angle -= 360.0f;
        ++updates;
    }
    float angle = 0.0f;
    static inline long updates = 0;
};

class Waiter : public pk::Component {
    PK_COMPONENT(Waiter)
public:
    // Each routine wakes every tenth frame, so a tenth of them resume in any one frame.
    pk::Routine loop(int phase) {
        // Waiting 0 to 9 frames first spreads the routines over the ten-frame cycle; without it
        // they would all wake in the same frame.
        for (int i = 0; i < phase; ++i) co_await pk::nextFrame();
        for (;;) {
            // Ten frames of 1/60 s can add up to slightly less than 10/60. The microsecond taken
            // off keeps rounding from pushing the wake to the eleventh frame.
            co_await pk::seconds(10.0 / 60.0 - 1e-6);
            ++wakes;
        }
    }
    long wakes = 0;
};

void BM_FrameWithBehaviours(benchmark::State& state) {
    pk::Engine engine;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) pk::create("S" + std::to_string(i)).add<Spinner>();
    engine.frame(1.0 / 60.0);
    const long before = Spinner::updates;
    for (auto _ : state) engine.frame(1.0 / 60.0);
    const double perFrame = double(Spinner::updates - before) / double(state.iterations());
    state.counters["behaviours"] = n;
    state.counters["updates_per_frame"] = perFrame;
    bench::require(state, perFrame == n, "updates_per_frame=" + std::to_string(n));
}
BENCHMARK(BM_FrameWithBehaviours)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FrameWithRoutines(benchmark::State& state) {
    pk::Engine engine;
    auto& w = pk::create("Waiters").add<Waiter>();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) w.startRoutine(w.loop(i % 10));
    for (int i = 0; i < 20; ++i) engine.frame(1.0 / 60.0);
    const long before = w.wakes;
    long frames = 0;
    for (auto _ : state) {
        engine.frame(1.0 / 60.0);
        ++frames;
    }
    const double resumed = static_cast<double>(w.wakes - before) / static_cast<double>(frames);
    state.counters["resumed_per_frame"] = resumed;
    bench::require(state, std::abs(resumed - n / 10.0) <= n / 100.0, "resumed_per_frame=" + std::to_string(n / 10));
}
BENCHMARK(BM_FrameWithRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_LoadSceneOfObjects(benchmark::State& state) {
    pk::Engine engine;
    const int n = static_cast<int>(state.range(0));
    engine.addScene("Big", [n](pk::Scene&) {
        // Groups of ten under a parent, each with a behaviour, like a level's props.
        pk::SceneObject* group = nullptr;
        for (int i = 0; i < n; ++i) {
            if (i % 10 == 0) group = &pk::create("Group" + std::to_string(i / 10));
            auto& o = pk::create("Prop" + std::to_string(i), group);
            o.transform().setLocalPosition({static_cast<float>(i), 0.0f, 0.0f});
            o.add<Spinner>();
        }
    });
    engine.addScene("Empty", nullptr);
    bool whole = true;
    for (auto _ : state) {
        engine.loadSceneNow(0);
        state.PauseTiming();
        whole = whole && pk::find("Prop" + std::to_string(n - 1)) && pk::find("Group" + std::to_string((n - 1) / 10));
        engine.loadSceneNow(1);
        state.ResumeTiming();
    }
    state.counters["objects"] = n + (n + 9) / 10;
    bench::require(state, whole, "every load holds all its objects");
}
BENCHMARK(BM_LoadSceneOfObjects)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

PK_BENCHMARK_MAIN();
