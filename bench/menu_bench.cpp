// The main menu scene built and started, and the splash's tap into it; each checks the menu
// is the scene running, its controller started.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/StoredSettings.h"
#include "frontend/UIController.h"
#include "scenes/BuildList.h"
#include "Proof.h"

namespace {

// A player who chose a language long ago, in memory.
struct ReturningPlayer {
    ReturningPlayer() {
        memory.setString("Language", "en");
        pk::StoredSettings::setCurrent(&memory);
    }
    ~ReturningPlayer() { pk::StoredSettings::setCurrent(nullptr); }
    pk::StoredSettings memory{""};
};

void BM_MainMenuBuiltAndStarted(benchmark::State& state) {
    ReturningPlayer player;
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto engine = std::make_unique<pk::Engine>();
            scenes::registerBuildList(*engine);
            state.ResumeTiming();
            engine->loadSceneNow(engine->buildIndexOf("MainMenu"));
            engine->frame(1.0 / 60.0);  // the start steps
            state.PauseTiming();
            if (!bench::require(state, engine->activeSceneName() == "MainMenu" && UIController::Instance,
                                "the menu is running, its controller started"))
                break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainMenuBuiltAndStarted)->Unit(benchmark::kMillisecond);


// In one process: the splash past its intro, then timed from the frame that sees the tap to
// the end of the main menu's first frame.
void BM_SplashTapToTheMenuFirstFrame(benchmark::State& state) {
    ReturningPlayer player;
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto engine = std::make_unique<pk::Engine>();
            scenes::registerBuildList(*engine);
            engine->loadSceneNow(0);
            for (int i = 0; i < 150; ++i) engine->frame(1.0 / 60.0);  // the intro's sounds arm the tap
            pk::Input::setPointer(true);
            state.ResumeTiming();
            engine->frame(1.0 / 60.0);  // the tap asks for the menu
            engine->frame(1.0 / 60.0);  // the menu is built and runs its first frame
            state.PauseTiming();
            pk::Input::setPointer(false);
            if (!bench::require(state, engine->activeSceneName() == "MainMenu" && UIController::Instance,
                                "the tap reached the menu, its controller started"))
                break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SplashTapToTheMenuFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

PK_BENCHMARK_MAIN();
