#pragma once
// What a benchmark claims about the state it timed, checked: a claim that does not hold is
// reported as the benchmark's error and the executable exits with 1, so a figure never
// stands for something other than what its name says.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace bench {

// Reports a claim that does not hold (at most once per run: Google Benchmark keeps one error
// message). Returns whether it holds. Call it outside the timed loop, or break out after.
inline bool require(benchmark::State& state, bool holds, const std::string& claim) {
    if (holds || state.error_occurred()) return holds;
    state.SkipWithError(("does not hold: " + claim).c_str());
    return false;
}

// The console's report, counting the runs that ended in an error.
class CheckedReporter : public benchmark::ConsoleReporter {
public:
    CheckedReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.error_occurred) ++failed;
        ConsoleReporter::ReportRuns(runs);
    }
    int failed = 0;
};

inline int runChecked(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CheckedReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.failed) std::fprintf(stderr, "%d benchmark run(s) did not time what they claim\n", reporter.failed);
    return reporter.failed ? 1 : 0;
}

}  // namespace bench

// In place of BENCHMARK_MAIN(): the same, but a claim that failed fails the executable.
#define PK_BENCHMARK_MAIN() \
    int main(int argc, char** argv) { return bench::runChecked(argc, argv); }
