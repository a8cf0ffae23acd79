#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace pk::analytics {

// A small fixed pool of worker threads with delayed tasks, standing in for the SDK's
// thread pool. Tasks due at the same moment run in the order they were posted.
// Destroying the pool finishes the tasks already running, drops the rest and joins.
// Where there are no threads (the browser build) the pool has none: the main loop runs the
// tasks that are due, once a frame, through runDueOnMainLoop().
class WorkerPool {
public:
    using Clock = std::chrono::steady_clock;
    enum class Mode { Threads, MainLoop };
#ifdef __EMSCRIPTEN__
    static constexpr Mode kDefaultMode = Mode::MainLoop;
#else
    static constexpr Mode kDefaultMode = Mode::Threads;
#endif

    explicit WorkerPool(std::size_t threadCount, Mode mode = kDefaultMode);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void post(std::function<void()> task, Clock::duration delay = Clock::duration::zero());

    // Blocks until no task is queued or running. Called from one of this pool's own
    // workers it would wait for itself, so it logs an error and returns at once.
    void waitForIdle();

    bool onWorkerThread() const;

    // Runs the due tasks of every pool in main-loop mode, in due order.
    static void runDueOnMainLoop();

private:
    void run();
    // Main-loop mode: runs the earliest task if it is due by `dueBy`.
    bool runOne(Clock::time_point dueBy);
    static std::vector<WorkerPool*>& mainLoopPools();

    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable idle_;
    std::multimap<Clock::time_point, std::function<void()>> queue_;
    std::size_t running_ = 0;
    bool stopping_ = false;
    Mode mode_;
    std::vector<std::thread> threads_;
};

}  // namespace pk::analytics
