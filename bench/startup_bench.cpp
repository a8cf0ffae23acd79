// The executable's cold start: process start to the splash's first frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// One headless launch on a fresh data folder: timed from the spawn to the answer of the
// first frame, then the game is told to quit and reaped outside the timing.
void BM_ColdStartToTheSplashFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::string pattern = (fs::temp_directory_path() / "parkline-bench-XXXXXX").string();
        const std::string data = ::mkdtemp(pattern.data()) ? pattern : std::string();
        int toChild[2], fromChild[2];
        if (data.empty() || ::pipe(toChild) != 0 || ::pipe(fromChild) != 0) {
            state.SkipWithError("no scratch folder or pipes");
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, toChild[1]);
        posix_spawn_file_actions_addclose(&actions, fromChild[0]);
        std::vector<std::string> args = {PARKLINE_BINARY, "--headless", "--automation", "--data-dir", data};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string script = "{\"op\":\"frames\",\"n\":1}\n{\"op\":\"quit\"}\n";
        // The commands wait in the pipe, so the first frame runs as soon as the game can.
        if (::write(toChild[1], script.data(), script.size()) != static_cast<ssize_t>(script.size())) {
            state.SkipWithError("could not write the script");
            return;
        }
        ::close(toChild[1]);
        pid_t pid = 0;
        state.ResumeTiming();
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        char c = 0;
        while (spawned == 0 && ::read(fromChild[0], &c, 1) == 1 && c != '\n') {
        }
        state.PauseTiming();
        posix_spawn_file_actions_destroy(&actions);
        std::string rest;
        while (::read(fromChild[0], &c, 1) == 1) rest += c;
        ::close(fromChild[0]);
        int status = 0;
        if (spawned == 0) ::waitpid(pid, &status, 0);
        std::error_code ec;
        fs::remove_all(data, ec);
        if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the game did not start and quit cleanly");
            return;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ColdStartToTheSplashFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();


}  // namespace

BENCHMARK_MAIN();
