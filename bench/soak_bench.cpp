// A level played for ten game hours, replayed every minute with the car driving and
// crashing about: the resident memory after the first game hour and after the tenth shows
// whether anything grows with play (logs, histories, pools).
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <unistd.h>

#include "platform/audio/AudioLog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/StoredSettings.h"
#include "platform/vehicle/Vehicle.h"
#include "scenes/BuildList.h"
#include "scenes/LevelAssembly.h"
#include "scenes/LevelFile.h"
#include "BusyLevel.h"
#include "ResidentMemory.h"

namespace {

void BM_TenGameHoursOfPlay(benchmark::State& state) {
    pk::StoredSettings memory("");
    pk::StoredSettings::setCurrent(&memory);
    pk::Log::setEcho(false);
    const scenes::LevelDescription level = *scenes::loadLevelFile("level3.json").level;
    constexpr double kFrame = 0.1;  // long frames: five physics steps each, so ten hours take minutes
    constexpr int kFramesPerHour = int(3600.0 / kFrame);
    constexpr int kFramesPerReplay = int(60.0 / kFrame);
    for (auto _ : state) {
        pk::Engine engine;
        bench::playLevel(engine, level, "Soak");
        double firstHour = 0.0;
        for (int hour = 1; hour <= 10; ++hour) {
            for (int i = 0; i < kFramesPerHour; ++i) {
                if (i % kFramesPerReplay == kFramesPerReplay - 1) engine.loadScene("Soak");
                if (auto car = pk::Vehicle::active()) {
                    car->throttle = 0.7f;
                    car->steering = float(std::sin(i * 0.05));
                }
                engine.frame(kFrame);
            }
            if (hour == 1) firstHour = residentMiB();
        }
        const double tenthHour = residentMiB();
        state.counters["rss_1h_MiB"] = firstHour;
        state.counters["rss_10h_MiB"] = tenthHour;
        state.counters["growth_MiB_per_hour"] = (tenthHour - firstHour) / 9.0;
        state.counters["audio_log_entries"] = double(pk::AudioLog::entries().size());
        state.counters["audio_log_recorded"] = double(pk::AudioLog::recorded());
        state.counters["log_lines"] = double(pk::Log::count());
    }
    pk::StoredSettings::setCurrent(nullptr);
}
BENCHMARK(BM_TenGameHoursOfPlay)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
