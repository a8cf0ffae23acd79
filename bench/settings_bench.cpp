#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/StoredSettings.h"
#include "replay/GhostFile.h"
#include "Proof.h"

namespace {
namespace fs = std::filesystem;

// A file-backed store in its own temporary folder, removed afterwards.
struct BenchStore {
    fs::path folder;
    pk::StoredSettings* settings = nullptr;

    BenchStore() {
        std::string pattern = (fs::temp_directory_path() / "pk-settings-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        settings = new pk::StoredSettings((folder / "settings.db").string());
        if (!settings->persistent()) std::abort();
        // A realistic handful of keys so lookups are not into an empty table.
        for (int i = 0; i < 200; ++i) settings->setInt("level" + std::to_string(i) + "_stars", i % 4);
        settings->setInt("coins", 1250);
        settings->setString("player_name", "Driver One");
    }
    ~BenchStore() {
        delete settings;
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

// Durable: each call is one committed write to the file before it returns.
void BM_SetInt(benchmark::State& state) {
    BenchStore store;
    const std::string key = "coins";
    std::int32_t value = 0;
    for (auto _ : state) store.settings->setInt(key, ++value);
    state.SetItemsProcessed(state.iterations());
    // What was set is in the file: a second store on it reads the last value back.
    pk::StoredSettings reopened((store.folder / "settings.db").string());
    bench::require(state, reopened.getInt(key) == value, "the last value set reads back from the file");
}
BENCHMARK(BM_SetInt);

// Setting the value a key already has skips the file.
void BM_SetIntUnchanged(benchmark::State& state) {
    BenchStore store;
    const std::string key = "coins";
    for (auto _ : state) store.settings->setInt(key, 1250);
    bench::require(state, store.settings->getInt(key) == 1250, "the value stays");
}
BENCHMARK(BM_SetIntUnchanged);

void BM_GetInt(benchmark::State& state) {
    BenchStore store;
    const std::string key = "level121_stars";
    std::int32_t read = 0;
    for (auto _ : state) benchmark::DoNotOptimize(read = store.settings->getInt(key));
    bench::require(state, read == 121 % 4, "the stored value is read");
}
BENCHMARK(BM_GetInt);

void BM_GetString(benchmark::State& state) {
    BenchStore store;
    const std::string key = "player_name";
    std::string read;
    for (auto _ : state) {
        std::string v = store.settings->getString(key);
        benchmark::DoNotOptimize(v);
        if (read.empty()) read = v;
    }
    bench::require(state, read == "Driver One", "the stored string is read");
}
BENCHMARK(BM_GetString);

}  // namespace

// A level's best park: a minute of physics steps, as the game keeps it after a win.
GhostFile::Run minuteRun() {
    GhostFile::Run run;
    run.level = 12;
    run.seconds = 60.0f;
    for (int i = 0; i < 3000; ++i) {
        CarPose p;
        p.position = pk::Vec3(0.01f * static_cast<float>(i), 0.45f, 0.02f * static_cast<float>(i));
        p.rotation = pk::fromEulerDegrees(pk::Vec3(0.0f, 0.1f * static_cast<float>(i), 0.0f));
        run.poses.push_back(p);
    }
    return run;
}

// Durable and atomic: the temporary file written, flushed to the disk and renamed.
void BM_GhostSave(benchmark::State& state) {
    BenchStore store;
    const GhostFile::Run run = minuteRun();
    const fs::path file = GhostFile::pathFor(store.folder, 12);
    bool saved = true;
    for (auto _ : state) {
        const bool ok = GhostFile::save(file, run);
        benchmark::DoNotOptimize(ok);
        saved = saved && ok;
    }
    const auto back = GhostFile::load(file);
    bench::require(state, saved && back && back->poses.size() == run.poses.size(), "every save written whole");
}
BENCHMARK(BM_GhostSave);

// What a level's build pays to race its ghost.
void BM_GhostLoad(benchmark::State& state) {
    BenchStore store;
    const fs::path file = GhostFile::pathFor(store.folder, 12);
    if (!GhostFile::save(file, minuteRun())) std::abort();
    std::size_t poses = 0;
    for (auto _ : state) {
        auto run = GhostFile::load(file);
        benchmark::DoNotOptimize(run);
        poses = run ? run->poses.size() : 0;
    }
    bench::require(state, poses == 3000, "the run reads back whole (3000 poses)");
}
BENCHMARK(BM_GhostLoad);

PK_BENCHMARK_MAIN();
