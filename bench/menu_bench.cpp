// The main menu scene built and started, and the splash's tap into it.
#include <benchmark/benchmark.h>

#include "platform/engine/Engine.h"
#include "platform/engine/StoredSettings.h"
#include "scenes/BuildList.h"

namespace {

void BM_MainMenuBuiltAndStarted(benchmark::State& state) {
    pk::StoredSettings memory("");
    memory.setString("Language", "en");
    pk::StoredSettings::setCurrent(&memory);
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto engine = std::make_unique<pk::Engine>();
            scenes::registerBuildList(*engine);
            state.ResumeTiming();
            engine->loadSceneNow(engine->buildIndexOf("MainMenu"));
            engine->frame(1.0 / 60.0);  // the start steps
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    pk::StoredSettings::setCurrent(nullptr);
}
BENCHMARK(BM_MainMenuBuiltAndStarted)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
