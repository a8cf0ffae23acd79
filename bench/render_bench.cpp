// The renderer on software GL (SDL's offscreen driver on Mesa): the CPU time to lay out and
// submit one frame and its draw calls, for level 3 with 40 traffic cars and for the menu,
// and the whole frame at 1280x720 with the rasterisation waited for.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/StoredSettings.h"
#include "platform/render/GlApi.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/ui/UiScreen.h"
#include "platform/vehicle/Vehicle.h"
#include "scenes/BuildList.h"
#include "scenes/LevelAssembly.h"
#include "BusyLevel.h"
#include "scenes/LevelFile.h"

namespace {

// One game with a window, its renderer drawing only when the benchmark asks.
struct Drawn {
    pk::StoredSettings memory{""};
    std::unique_ptr<pk::Engine> engine;
    pk::UiScreen screen;
    pk::Window window;
    pk::Renderer* renderer = nullptr;
    scenes::LevelDescription level = bench::busyLevel();

    bool open(const char* scene) {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ::setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 0);
        pk::StoredSettings::setCurrent(&memory);
        engine = std::make_unique<pk::Engine>();
        scenes::registerBuildList(*engine);
        engine->addScene("Bench", [this](pk::Scene&) { scenes::buildLevel(level); });
        if (!window.open("bench", 1280, 720, false)) return false;
        renderer = &engine->install(std::make_unique<pk::Renderer>(), pk::Phase::draw);
        if (!renderer->attach(window, screen)) return false;
        renderer->setDrawEveryFrame(false);
        if (std::string(scene) != "MainMenu") scenes::makeLongLivedServices();
        engine->loadSceneNow(engine->buildIndexOf(scene));
        // Long enough for the traffic to be out on its loops.
        for (int i = 0; i < 240; ++i) {
            if (auto car = pk::Vehicle::active()) car->throttle = 0.3f;
            engine->frame(1.0 / 60.0);
        }
        return true;
    }
    ~Drawn() {
        engine.reset();
        pk::StoredSettings::setCurrent(nullptr);
    }
};

void submit(benchmark::State& state, const char* scene) {
    Drawn game;
    if (!game.open(scene)) {
        state.SkipWithError("no window with GL (needs Mesa's EGL)");
        return;
    }
    for (auto _ : state) {
        game.renderer->render();
        state.PauseTiming();
        pk::gl.Finish();  // the rasterisation is not the submission's cost
        game.renderer->present();
        state.ResumeTiming();
    }
    state.counters["draw_calls"] = game.renderer->lastFrame().drawCalls;
    state.counters["ui_draw_calls"] = game.renderer->lastFrame().uiDrawCalls;
    state.counters["objects"] = game.renderer->lastFrame().objects;
}

void BM_RendererSubmitLevel3With40Traffic(benchmark::State& state) { submit(state, "Bench"); }
void BM_RendererSubmitMenu(benchmark::State& state) { submit(state, "MainMenu"); }

// Submission and rasterisation: what a frame costs the player on software GL.
void BM_WholeFrameLevel3At1280x720(benchmark::State& state) {
    Drawn game;
    if (!game.open("Bench")) {
        state.SkipWithError("no window with GL (needs Mesa's EGL)");
        return;
    }
    for (auto _ : state) {
        game.renderer->render();
        pk::gl.Finish();
        game.renderer->present();
    }
    state.counters["draw_calls"] = game.renderer->lastFrame().drawCalls;
}

BENCHMARK(BM_RendererSubmitLevel3With40Traffic)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RendererSubmitMenu)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_WholeFrameLevel3At1280x720)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
