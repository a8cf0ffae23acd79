// Frame cost of many behaviours and routines, and the cost of loading a large scene.
#include <benchmark/benchmark.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"

namespace {

class Spinner : public pk::Component {
    PK_COMPONENT(Spinner)
public:
    void update() override {
        // 90 degrees per second, which is 1.5 degrees in a frame of 1/60 s.
        angle += 90.0f * static_cast<float>(pk::Time::deltaTime());
        // One subtraction is enough while a step stays within 360 degrees, that is, for frames of
        // up to four seconds.
        if (angle > 360.0f) angle -= 360.0f;
    }
    float angle = 0.0f;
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
    for (auto _ : state) engine.frame(1.0 / 60.0);
    state.counters["behaviours"] = n;
}
BENCHMARK(BM_FrameWithBehaviours)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FrameWithRoutines(benchmark::State& state) {
    pk::Engine engine;
    auto& w = pk::create("Waiters").add<Waiter>();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) w.startRoutine(w.loop(i % 10));
    // The longest phase of 9 frames plus one ten-frame wait fits into these 20, so the staggered
    // pattern is running before the count begins. With 10,000 routines, about 1,000 should then
    // resume per frame.
    for (int i = 0; i < 20; ++i) engine.frame(1.0 / 60.0);
    const long before = w.wakes;
    long frames = 0;
    for (auto _ : state) {
        engine.frame(1.0 / 60.0);
        ++frames;
    }
    state.counters["resumed_per_frame"] = static_cast<double>(w.wakes - before) / static_cast<double>(frames);
}
BENCHMARK(BM_FrameWithRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_LoadSceneOfObjects(benchmark::State& state) {
    pk::Engine engine;
    const int n = static_cast<int>(state.range(0));
    engine.addScene("Big", [n](pk::Scene&) {
        // Groups of ten under a parent, each with a behaviour, like a level's props.
        pk::SceneObject* group = nullptr;
        for (int i = 0; i < n; ++i) {
            // Index 0 also passes this test, so a group exists before the first prop needs a
            // parent. 5,000 props make 500 groups.
            if (i % 10 == 0) group = &pk::create("Group" + std::to_string(i / 10));
            auto& o = pk::create("Prop" + std::to_string(i), group);
            o.transform().setLocalPosition({static_cast<float>(i), 0.0f, 0.0f});
            o.add<Spinner>();
        }
    });
    engine.addScene("Empty", nullptr);
    for (auto _ : state) {
        engine.loadSceneNow(0);
        state.PauseTiming();
        // Going to the empty scene with the clock stopped keeps the removal of the big scene out
        // of the next timed load.
        engine.loadSceneNow(1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadSceneOfObjects)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
