#include "platform/analytics/WorkerPool.h"

#include <algorithm>
#include <exception>

#include "platform/engine/Log.h"

namespace pk::analytics {
namespace {
thread_local const WorkerPool* currentPool = nullptr;

// A task that throws is logged; the pool goes on.
void runGuarded(std::function<void()>& task) {
    try {
        task();
    } catch (const std::exception& e) {
        Log::error(std::string("Analytics: a worker task threw: ") + e.what());
    } catch (...) {
        Log::error("Analytics: a worker task threw an unknown exception");
    }
}
}

WorkerPool::WorkerPool(std::size_t threadCount, Mode mode) : mode_(mode) {
    // Tasks log, and the log's state is a function-local static: touching it here makes it
    // outlive any pool that is itself a static, so the workers never log into a dead log.
    Log::count();
    if (mode_ == Mode::MainLoop) {
        mainLoopPools().push_back(this);
        return;
    }
    if (threadCount == 0) threadCount = 1;
    try {
        threads_.reserve(threadCount);
        for (std::size_t i = 0; i < threadCount; ++i) threads_.emplace_back([this] { run(); });
    } catch (...) {
        // The destructor will not run for a half-built pool; joinable threads left in the
        // vector would terminate the program, so stop and join the ones that started.
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        work_.notify_all();
        for (auto& t : threads_) t.join();
        throw;
    }
}

WorkerPool::~WorkerPool() {
    if (mode_ == Mode::MainLoop) std::erase(mainLoopPools(), this);
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    for (auto& t : threads_) t.join();
    // Whatever is still queued is dropped with the map; wake anyone waiting for idle.
    idle_.notify_all();
}

void WorkerPool::post(std::function<void()> task, Clock::duration delay) {
    if (!task) return;
    const auto now = Clock::now();
    // A huge delay would overflow the time point; it means "never before shutdown" anyway.
    const auto due = delay <= Clock::duration::zero()            ? now
                     : delay >= Clock::time_point::max() - now ? Clock::time_point::max()
                                                               : now + delay;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        queue_.emplace(due, std::move(task));
    }
    // Every worker re-reads the earliest due time: a new task may be due before the one
    // a sleeping worker is waiting on.
    work_.notify_all();
}

void WorkerPool::waitForIdle() {
    if (onWorkerThread()) {
        Log::error("Analytics: waitForIdle called from a worker thread; not waiting");
        return;
    }
    if (mode_ == Mode::MainLoop) {
        // Nothing runs the tasks while the caller waits, so run them all now, due or not.
        while (runOne(Clock::time_point::max())) {
        }
        return;
    }
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return stopping_ || (queue_.empty() && running_ == 0); });
}

bool WorkerPool::onWorkerThread() const { return currentPool == this; }

std::vector<WorkerPool*>& WorkerPool::mainLoopPools() {
    static std::vector<WorkerPool*> pools;
    return pools;
}

void WorkerPool::runDueOnMainLoop() {
    // A task may make or destroy a pool: walk a copy and skip the ones gone since.
    const std::vector<WorkerPool*> pools = mainLoopPools();
    for (WorkerPool* pool : pools) {
        // Only what is due now: a task that posts another for "now" does not run it this frame.
        const auto now = Clock::now();
        while (std::find(mainLoopPools().begin(), mainLoopPools().end(), pool) != mainLoopPools().end() &&
               pool->runOne(now)) {
        }
    }
}

bool WorkerPool::runOne(Clock::time_point dueBy) {
    std::function<void()> task;
    {
        std::lock_guard lock(mutex_);
        if (queue_.empty() || stopping_) return false;
        auto first = queue_.begin();
        if (first->first > dueBy) return false;
        task = std::move(first->second);
        queue_.erase(first);
    }
    const WorkerPool* outer = currentPool;
    currentPool = this;
    runGuarded(task);
    currentPool = outer;
    return true;
}

void WorkerPool::run() {
    currentPool = this;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (queue_.empty()) {
            work_.wait(lock);
            continue;
        }
        auto first = queue_.begin();
        if (first->first > Clock::now()) {
            // Copy the due time: wait_until reads it again after waking, and by then another
            // worker may have run the task and erased the node the key lives in.
            const Clock::time_point due = first->first;
            work_.wait_until(lock, due);
            continue;
        }
        auto task = std::move(first->second);
        queue_.erase(first);
        ++running_;
        lock.unlock();
        runGuarded(task);
        task = nullptr;  // release its captures before counting it as done
        lock.lock();
        --running_;
        if (queue_.empty() && running_ == 0) idle_.notify_all();
    }
}

}  // namespace pk::analytics
