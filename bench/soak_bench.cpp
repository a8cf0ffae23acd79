// A level played for ten game hours, replayed every minute with the car driving and
// crashing about (a lost level is replayed two seconds later, as a player retrying does):
// the resident memory after the first game hour and after the tenth shows whether anything
// grows with play (logs, histories, pools). Beside it, the proof that the hours were played:
// no frame paused, four frames in five or more a level being played, every physics step
// taken and the car driving.
#include <benchmark/benchmark.h>

#include <cmath>

#include "level/UiManager.h"
#include "platform/audio/AudioLog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/StoredSettings.h"
#include "platform/vehicle/Vehicle.h"
#include "BusyLevel.h"
#include "ResidentMemory.h"

namespace {

void BM_TenGameHoursOfPlay(benchmark::State& state) {
    pk::StoredSettings memory("");
    pk::StoredSettings::setCurrent(&memory);
    pk::Log::setEcho(false);
    // The level's own start, in the lane between the barriers: the car crashes about.
    const scenes::LevelDescription level = bench::level3(false);
    constexpr double kFrame = 0.1;  // long frames: five physics steps each, so ten hours take minutes
    constexpr int kFramesPerHour = int(3600.0 / kFrame);
    constexpr int kFramesPerReplay = int(60.0 / kFrame);
    constexpr int kFramesOnTheLoseScreen = int(2.0 / kFrame);
    bench::LevelWatch watch;
    int replays = 0;
    for (auto _ : state) {
        pk::Engine engine;
        bench::playLevel(engine, level, "Soak");
        double firstHour = 0.0;
        int sincePlay = 0, overFor = 0;
        for (int hour = 1; hour <= 10; ++hour) {
            for (int i = 0; i < kFramesPerHour; ++i) {
                overFor = UiManager::Instance && UiManager::Instance->gameOver ? overFor + 1 : 0;
                if (++sincePlay == kFramesPerReplay || overFor == kFramesOnTheLoseScreen) {
                    engine.loadScene("Soak");
                    sincePlay = 0;
                    ++replays;
                }
                if (auto car = pk::Vehicle::active()) {
                    car->throttle = 0.7f;
                    car->steering = float(std::sin(i * 0.05));
                }
                engine.frame(kFrame);
                watch.frame();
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
    watch.report(state);
    state.counters["replays"] = replays;
    const double overShare = double(watch.overFrames) / double(watch.frames);
    state.counters["level_over_share"] = overShare;
    bench::require(state, watch.pausedFrames == 0, "paused_frames=0") &&
        bench::require(state, overShare < 0.2, "level_over_share < 0.2 (four fifths of the hours or more a level being played)") &&
        bench::require(state, watch.physicsSteps >= 5 * watch.frames - 5, "physics_steps=5 a frame") &&
        bench::require(state, watch.metres > 10.0 * 3600.0, "the car drove 10 km or more");
    pk::StoredSettings::setCurrent(nullptr);
}
BENCHMARK(BM_TenGameHoursOfPlay)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

PK_BENCHMARK_MAIN();
