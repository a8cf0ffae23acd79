// Level 3 replayed thousands of times through the level flow's replay, as a player retrying a
// level would: each load logs, reports an analytics event (also to the event file) and builds
// the level again. Resident memory is printed along the way; it should stay flat. Checked:
// every replay built the level afresh, and no frame was paused.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "level/UiManager.h"
#include "platform/analytics/Analytics.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/StoredSettings.h"
#include "scenes/BuildList.h"
#include "scenes/LevelAssembly.h"
#include "scenes/LevelFile.h"
#include "BusyLevel.h"
#include "ResidentMemory.h"
#include "Proof.h"

namespace {

void BM_RepeatedLevelLoads(benchmark::State& state) {
    const int loads = static_cast<int>(state.range(0));
    char folder[] = "/tmp/pk-load-soak-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string events = std::string(folder) + "/analytics.jsonl";
    pk::StoredSettings memory("");
    pk::StoredSettings::setCurrent(&memory);
    pk::Log::setEcho(false);
    auto& analytics = pk::analytics::Service::instance();
    analytics.setStorePath(events);
    const scenes::LevelDescription level = *scenes::loadLevelFile("level3.json").level;
    int rebuilt = 0, pausedFrames = 0;
    for (auto _ : state) {
        pk::Engine engine;
        bench::playLevel(engine, level, "Soak");
        double warm = 0.0, last = 0.0;
        for (int load = 1; load <= loads; ++load) {
            for (int f = 0; f < 3; ++f) {
                engine.frame(1.0 / 60.0);
                pausedFrames += pk::Time::timeScale() == 0.0 || engine.held();
            }
            // A mark left in the level: gone once the replay has built the level again.
            pk::create("ReplayMark");
            if (UiManager::Instance) UiManager::Instance->Replay();
            engine.frame(1.0 / 60.0);
            rebuilt += pk::find("ReplayMark") == nullptr && UiManager::Instance;
            if (load % (loads / 5) == 0) {
                last = residentMiB();
                if (warm == 0.0) warm = last;
                std::fprintf(stderr,
                             "after %5d loads: resident %.1f MiB, heap in use %.1f MiB, log lines kept %zu, analytics events kept %zu\n",
                             load, last, double(mallinfo2().uordblks) / (1024.0 * 1024.0), pk::Log::all().size(),
                             analytics.events().size());
            }
        }
        state.counters["rss_first_fifth_MiB"] = warm;
        state.counters["rss_end_MiB"] = last;
        state.counters["growth_KiB_per_1000_loads"] = (last - warm) * 1024.0 / (loads * 0.8 / 1000.0);
        std::error_code ec;
        state.counters["event_file_KiB"] = double(std::filesystem::file_size(events, ec)) / 1024.0;
        state.counters["levels_rebuilt"] = rebuilt;
        state.counters["paused_frames"] = pausedFrames;
        bench::require(state, rebuilt == loads, "levels_rebuilt=" + std::to_string(loads)) &&
            bench::require(state, pausedFrames == 0, "paused_frames=0");
    }
    analytics.reset();
    pk::StoredSettings::setCurrent(nullptr);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RepeatedLevelLoads)->Arg(40000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

PK_BENCHMARK_MAIN();
