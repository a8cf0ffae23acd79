#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/StoredSettings.h"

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
}
BENCHMARK(BM_SetInt);

// Setting the value a key already has skips the file.
void BM_SetIntUnchanged(benchmark::State& state) {
    BenchStore store;
    const std::string key = "coins";
    for (auto _ : state) store.settings->setInt(key, 1250);
}
BENCHMARK(BM_SetIntUnchanged);

void BM_GetInt(benchmark::State& state) {
    BenchStore store;
    const std::string key = "level120_stars";
    for (auto _ : state) benchmark::DoNotOptimize(store.settings->getInt(key));
}
BENCHMARK(BM_GetInt);

void BM_GetString(benchmark::State& state) {
    BenchStore store;
    const std::string key = "player_name";
    for (auto _ : state) {
        std::string v = store.settings->getString(key);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_GetString);

}  // namespace

BENCHMARK_MAIN();
