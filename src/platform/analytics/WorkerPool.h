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
class WorkerPool {
public:
    using Clock = std::chrono::steady_clock;

    explicit WorkerPool(std::size_t threadCount);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void post(std::function<void()> task, Clock::duration delay = Clock::duration::zero());

    // Blocks until no task is queued or running. Called from one of this pool's own
    // workers it would wait for itself, so it logs an error and returns at once.
    void waitForIdle();

    bool onWorkerThread() const;

private:
    void run();

    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable idle_;
    std::multimap<Clock::time_point, std::function<void()>> queue_;
    std::size_t running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace pk::analytics
