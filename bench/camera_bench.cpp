// What the follow camera costs a frame: the rig's own after-frame move, with and without the
// chase view placing the camera clear of what would hide the car (two sphere casts). Level 5 starts with the car in
// front of a wall, so its casts hit and the camera stands pulled in; level 1 starts in the
// open, so they run their whole length and miss.
#include <benchmark/benchmark.h>

#include "platform/engine/Engine.h"
#include "platform/engine/StoredSettings.h"
#include "scenes/BuildList.h"
#include "world/CameraClearance.h"
#include "world/CameraView.h"
#include "world/VehicleCamera.h"

namespace {

void BM_CameraAfterFrame(benchmark::State& state) {
    pk::StoredSettings memory("");
    pk::StoredSettings::setCurrent(&memory);
    memory.setString("HC", "RHS");  // not a first run
    const int level = static_cast<int>(state.range(0));
    const bool clearance = state.range(1) != 0;
    {
        pk::Engine engine;
        scenes::registerBuildList(engine);
        scenes::makeLongLivedServices();
        engine.loadSceneNow(level);
        for (int i = 0; i < 120; ++i) engine.frame(1.0 / 60.0);
        VehicleCamera* rig = VehicleCamera::Instance.get();
        CameraClearance* clear = rig ? rig->object().child(0).get<CameraClearance>() : nullptr;
        CameraView* view = rig ? rig->object().child(0).get<CameraView>() : nullptr;
        if (!rig || !clear || !view || view->view() != CameraView::View::Chase) {
            state.SkipWithError("no camera rig with its clearance in the chase view");
        } else if ((level == 5) != (clear->pulledIn > 0.5f)) {
            state.SkipWithError("level 5 must start with the camera pulled in, level 1 without");
        } else {
            for (auto _ : state) {
                rig->lateUpdate();
                if (clearance) view->lateUpdate();
            }
            state.counters["pulled_in_m"] = clear->pulledIn;
        }
    }
    pk::StoredSettings::setCurrent(nullptr);
}
BENCHMARK(BM_CameraAfterFrame)
    ->ArgNames({"level", "clearance"})
    ->Args({5, 1})
    ->Args({5, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
