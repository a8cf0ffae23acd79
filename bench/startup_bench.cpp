// The executable's cold start: process start to the splash's first frame, headless and
// windowed.
#include <benchmark/benchmark.h>

#include "Proof.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Both benchmarks launch the game as a child process through posix_spawn, each round on a new
// temporary data folder, and watch one pipe for the sign that a frame is done. The first takes the
// first newline on the child's standard output, the second a marked log line on its standard
// error. The timer runs only between the spawn and that sign. After it the pipe is drained, the
// child reaped and the folder deleted, in that order, so rounds share no state on disk.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// One headless launch on a fresh data folder: timed from the spawn to the answer of the
// first frame, then the game is told to quit and reaped outside the timing.
void BM_ColdStartToTheSplashFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // mkdtemp replaces the six X's in place, so pattern holds the real path afterwards; an
        // empty data string stands for failure.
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
        // The child drops its copies of the parent's ends. If it kept the write end of its own
        // input, closing the parent's copy would never bring it to end of input.
        posix_spawn_file_actions_addclose(&actions, toChild[1]);
        posix_spawn_file_actions_addclose(&actions, fromChild[0]);
        std::vector<std::string> args = {PARKLINE_BINARY, "--headless", "--automation", "--data-dir", data};
        // argv points into the strings of args, so args must stay alive and unchanged until the
        // spawn returns.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // Two commands give two answer lines; the newline ending the first one stops the clock.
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
        // Reading a byte at a time stops exactly at the newline and leaves the rest in the pipe. A
        // child that dies early ends the loop through end of file, which works only because the
        // parent has closed its own write end.
        while (spawned == 0 && ::read(fromChild[0], &c, 1) == 1 && c != '\n') {
        }
        state.PauseTiming();
        posix_spawn_file_actions_destroy(&actions);
        // Reading to end of file before waitpid keeps the child from blocking on a full pipe while
        // the parent waits for it.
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
        // PauseTiming at the head of the next round expects a running timer.
        state.ResumeTiming();
    }
}
// The work happens in another process, so wall time is measured rather than this process's CPU
// time.
BENCHMARK(BM_ColdStartToTheSplashFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The windowed game as a player starts it, on software GL with no shader cache: timed from
// the spawn to the renderer's log line for the splash's first frame shown (shader compiles,
// the window and the first draw included), then told to quit.
void BM_WindowedColdStartToTheSplashFirstDrawnFrame(benchmark::State& state) {
    // Existing entries for the two variables are left out of the copy, so the values added below
    // are the only ones the child sees.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("SDL_VIDEODRIVER=", 0) != 0 && v.rfind("MESA_SHADER_CACHE_DISABLE=", 0) != 0) env.push_back(v);
    }
    env.push_back("SDL_VIDEODRIVER=offscreen");
    env.push_back("MESA_SHADER_CACHE_DISABLE=true");
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    double inProcess = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string pattern = (fs::temp_directory_path() / "parkline-bench-XXXXXX").string();
        const std::string data = ::mkdtemp(pattern.data()) ? pattern : std::string();
        int fromChild[2];
        if (data.empty() || ::pipe(fromChild) != 0) {
            state.SkipWithError("no scratch folder or pipe");
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, fromChild[0]);
        std::vector<std::string> args = {PARKLINE_BINARY, "--window", "1280x720", "--data-dir", data};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        state.ResumeTiming();
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        ::close(fromChild[1]);
        const std::string mark = "Renderer: first frame shown ";
        std::string line, found;
        char c = 0;
        while (spawned == 0 && found.empty() && ::read(fromChild[0], &c, 1) == 1) {
            if (c != '\n') {
                line += c;
                continue;
            }
            // Other log lines are dropped. Only the text after the mark is kept, and a non-empty
            // remainder ends the loop.
            if (const auto at = line.find(mark); at != std::string::npos) found = line.substr(at + mark.size());
            line.clear();
        }
        state.PauseTiming();
        posix_spawn_file_actions_destroy(&actions);
        // The real-time loop catches SIGTERM and leaves after its current frame, so the game shuts
        // down normally.
        if (spawned == 0) ::kill(pid, SIGTERM);
        while (::read(fromChild[0], &c, 1) == 1) {
        }
        ::close(fromChild[0]);
        int status = 0;
        if (spawned == 0) ::waitpid(pid, &status, 0);
        std::error_code ec;
        fs::remove_all(data, ec);
        if (found.empty()) {
            state.SkipWithError("the game showed no frame (needs Mesa's EGL)");
            return;
        }
        // atof reads the leading number and ignores what follows: "412.5 ms" would give 412.5.
        // Each round overwrites the value, so the counter reports the last launch, not a mean.
        inProcess = std::atof(found.c_str());
        state.ResumeTiming();
    }
    state.counters["in_process_ms"] = inProcess;
}
BENCHMARK(BM_WindowedColdStartToTheSplashFirstDrawnFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);


}  // namespace

PK_BENCHMARK_MAIN();
