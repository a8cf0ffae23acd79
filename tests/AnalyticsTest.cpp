/*
 * Exercises the analytics service and the worker pool beneath its style of background work:
 * dependency checks that finish on a worker, events kept in memory and read by cursor, and an
 * optional file with one JSON line per event. The service is a single shared instance, so the
 * fixture resets it around each test that uses it. Work ends on other threads, so tests call
 * waitForIdle before they look at what continuations or tasks have left behind. Expected failures
 * are checked through the log: a test notes the log position, provokes the error and counts the
 * matching lines after it.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/analytics/Analytics.h"
#include "platform/analytics/WorkerPool.h"
#include "platform/engine/Log.h"

using namespace pk::analytics;
using namespace std::chrono_literals;

namespace {

// Counts only lines of level Error that contain the text. Callers take the cursor from
// Log::count() before the step under test, so errors from earlier tests are not counted.
std::size_t errorsSince(std::size_t& cursor, const std::string& containing) {
    std::size_t n = 0;
    for (const auto& line : pk::Log::since(cursor))
        if (line.level == pk::Log::Level::Error && line.text.find(containing) != std::string::npos) ++n;
    return n;
}

// Reset runs on both sides: before, so that a test does not depend on what ran earlier, and after,
// so that its events, settings and store path do not reach the next one.
class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override { Service::instance().reset(); }
    void TearDown() override { Service::instance().reset(); }
    Service& service = Service::instance();
};

std::filesystem::path tempStore(const std::string& name) {
    // The process id keeps test runs that go on side by side from sharing a file.
    auto path = std::filesystem::temp_directory_path() /
                ("parkline_analytics_" + std::to_string(::getpid()) + "_" + name + ".jsonl");
    // The service appends to an existing file, so a leftover would add lines to the count.
    // Removing a file that does not exist is no error.
    std::filesystem::remove(path);
    return path;
}

}  // namespace

TEST_F(AnalyticsTest, ContinuationsRunOnAWorkerExactlyOnce) {
    const auto caller = std::this_thread::get_id();
    auto check = checkAndFixDependenciesAsync();

    std::mutex m;
    std::vector<std::thread::id> threads;
    // Runs on worker threads, hence the lock around the shared vector.
    auto record = [&](DependencyStatus) {
        std::lock_guard lock(m);
        threads.push_back(std::this_thread::get_id());
    };
    // Two attached while the check is running, one after it has ended.
    check->continueWith(record);
    // The same callback attached twice has to run twice; attachments are not merged.
    check->continueWith(record);
    service.waitForIdle();
    // Proves that the check has ended, so the next continuation really is a late one.
    ASSERT_TRUE(check->result().has_value());
    check->continueWith(record);
    service.waitForIdle();

    // Two early runs and one late one make three. A continuation lost or run twice would change
    // the count.
    ASSERT_EQ(threads.size(), 3u);
    for (const auto& id : threads) EXPECT_NE(id, caller);
}

TEST_F(AnalyticsTest, WaitForIdleFromAContinuationLogsInsteadOfDeadlocking) {
    std::size_t cursor = pk::Log::count();
    // The running continuation is itself part of the work being waited for, so a real wait here
    // could never end. The inner call has to give up with one error, which lets the outer wait
    // finish.
    checkAndFixDependenciesAsync()->continueWith([](DependencyStatus) { Service::instance().waitForIdle(); });
    service.waitForIdle();
    EXPECT_EQ(errorsSince(cursor, "waitForIdle"), 1u);
}

TEST_F(AnalyticsTest, EmptyContinuationIsRejected) {
    std::size_t cursor = pk::Log::count();
    // The empty callback must cost one error and no more: the check still completes and the wait
    // below returns.
    checkAndFixDependenciesAsync()->continueWith(nullptr);
    service.waitForIdle();
    EXPECT_EQ(errorsSince(cursor, "continuation"), 1u);
}

// Each parameter pairs a status with the name that statusName must give for it.
class AnalyticsDependencyStatus : public AnalyticsTest,
                             public ::testing::WithParamInterface<std::pair<DependencyStatus, const char*>> {};

TEST_P(AnalyticsDependencyStatus, NextStatusIsUsedOnceThenAvailable) {
    const auto [status, name] = GetParam();
    EXPECT_STREQ(statusName(status), name);

    // The preset status is meant for one check only, so the second check falls back to Available.
    // The Available case cannot show that difference; the other statuses do.
    service.setNextDependencyStatus(status);
    auto first = checkAndFixDependenciesAsync();
    auto second = checkAndFixDependenciesAsync();

    // The check ends on a worker, not in the caller. (Whether it has ended by the time the
    // caller looks depends on the machine's load, so that is not asserted.)
    std::promise<std::pair<DependencyStatus, std::thread::id>> seen;
    first->continueWith([&seen](DependencyStatus s) { seen.set_value({s, std::this_thread::get_id()}); });
    auto future = seen.get_future();
    // The limit turns a continuation that never runs into a failure instead of a hang.
    ASSERT_EQ(future.wait_for(2s), std::future_status::ready);
    const auto [got, thread] = future.get();
    EXPECT_EQ(got, status);
    EXPECT_NE(thread, std::this_thread::get_id());
    // The promise only covers the first check; the second may still be running until this returns.
    service.waitForIdle();
    EXPECT_EQ(first->result(), status);
    EXPECT_EQ(second->result(), DependencyStatus::Available);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, AnalyticsDependencyStatus,
    ::testing::Values(std::pair{DependencyStatus::Available, "Available"},
                      std::pair{DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
                      std::pair{DependencyStatus::UnavailableMissing, "UnavailableMissing"},
                      std::pair{DependencyStatus::UnavailableUpdateRequired, "UnavailableUpdateRequired"},
                      std::pair{DependencyStatus::UnavailableOther, "UnavailableOther"}));

// One value above the enum and one below it, so the name lookup has to guard both ends.
TEST(AnalyticsStatusName, OutOfRangeIsUnknown) {
    EXPECT_STREQ(statusName(static_cast<DependencyStatus>(99)), "Unknown");
    EXPECT_STREQ(statusName(static_cast<DependencyStatus>(-1)), "Unknown");
}

TEST_F(AnalyticsTest, ConcurrentLoggingKeepsEveryEventInPerThreadOrder) {
    constexpr int kThreads = 6;
    // 6 threads times 400 events make 2400. The test expects them all back from memory, so the
    // product must not exceed Service::kKeptEvents.
    constexpr int kPerThread = 400;

    // A continuation configures the service from a worker while the loggers run, as the
    // start-up code does.
    checkAndFixDependenciesAsync()->continueWith([](DependencyStatus) {
        auto& s = Service::instance();
        s.setAnalyticsCollectionEnabled(true);
        s.setUserProperty(kUserPropertySignUpMethod, "guest");
        s.setSessionTimeoutDuration(30min);
    });

    std::atomic<bool> done{false};
    std::size_t readByCursor = 0;
    // Polls while the loggers write, so cursor reads overlap with appends. readByCursor needs no
    // lock: only this thread writes it, and the test reads it after the join.
    std::thread reader([&] {
        std::size_t cursor = 0;
        while (!done.load()) readByCursor += service.eventsSince(cursor).size();
        // Picks up events logged between the last poll and the moment done was set; without this
        // read the total could fall short.
        readByCursor += service.eventsSince(cursor).size();
    });
    std::vector<std::thread> loggers;
    for (int t = 0; t < kThreads; ++t)
        loggers.emplace_back([t, this] {
            for (int i = 0; i < kPerThread; ++i)
                service.logEvent(kEventLevelEnd,
                                 {{kParameterContent, "thread" + std::to_string(t)}, {kParameterLevel, std::int64_t{i}}});
        });
    // The order matters: loggers end first, then the flag is raised, then the reader makes its
    // last read over a complete list.
    for (auto& l : loggers) l.join();
    done = true;
    reader.join();
    service.waitForIdle();

    const auto events = service.events();
    ASSERT_EQ(events.size(), std::size_t{kThreads * kPerThread});
    EXPECT_EQ(readByCursor, events.size());
    // next[t] is the level expected from thread t. Events of different threads may interleave
    // freely, but each thread's own must run 0, 1, 2 up to 399.
    std::vector<std::int64_t> next(kThreads, 0);
    for (const auto& e : events) {
        const Parameter* content = e.parameter(kParameterContent);
        const Parameter* level = e.parameter(kParameterLevel);
        ASSERT_TRUE(content && level);
        // Skips the six letters of "thread", so "thread4" gives 4.
        const int t = std::stoi(std::get<std::string>(content->value).substr(6));
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        EXPECT_EQ(std::get<std::int64_t>(level->value), next[t]++);
    }
    // These settings were made on a worker during the logging and must be visible here after the
    // wait.
    EXPECT_TRUE(service.collectionEnabled());
    EXPECT_EQ(service.userProperty(kUserPropertySignUpMethod), "guest");
    EXPECT_EQ(service.sessionTimeout(), std::chrono::milliseconds(30min));
}

TEST_F(AnalyticsTest, EventsSinceMovesTheCursorAndRestartsAfterReset) {
    std::size_t cursor = 0;
    EXPECT_TRUE(service.eventsSince(cursor).empty());
    EXPECT_EQ(cursor, 0u);

    service.logEvent(kEventAppOpen, {});
    service.logEvent(kEventLevelStart, {{kParameterLevel, std::int64_t{1}}});
    EXPECT_EQ(service.eventsSince(cursor).size(), 2u);
    // The cursor counts the events already read, so reading again at once gives nothing and one
    // more event moves it from 2 to 3.
    EXPECT_EQ(cursor, 2u);
    EXPECT_TRUE(service.eventsSince(cursor).empty());

    service.logEvent(kEventLevelUp, {});
    auto fresh = service.eventsSince(cursor);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0].name, kEventLevelUp);
    EXPECT_EQ(cursor, 3u);

    // After a reset the old cursor points past the end: the reader starts over.
    service.reset();
    service.logEvent(kEventAdImpression, {});
    fresh = service.eventsSince(cursor);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0].name, kEventAdImpression);
    EXPECT_EQ(cursor, 1u);
}

// Events logged while collection is off are still kept; they only carry a false flag.
TEST_F(AnalyticsTest, EventsRecordWhetherCollectionWasOn) {
    EXPECT_FALSE(service.collectionEnabled());
    service.logEvent(kEventAppOpen, {});
    service.setAnalyticsCollectionEnabled(true);
    service.logEvent(kEventLevelStart, {});
    service.setAnalyticsCollectionEnabled(false);
    service.logEvent(kEventLevelEnd, {});
    // Read after the last switch, so the flags show what held when each event was logged and not
    // the present setting.
    const auto events = service.events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_FALSE(events[0].collectionEnabled);
    EXPECT_TRUE(events[1].collectionEnabled);
    EXPECT_FALSE(events[2].collectionEnabled);
}

TEST_F(AnalyticsTest, EmptyValuesClearAndBadInputIsLogged) {
    std::size_t cursor = pk::Log::count();
    service.setUserProperty(kUserPropertySignUpMethod, "guest");
    service.setUserId("driver-7");
    service.setSessionTimeoutDuration(10s);
    EXPECT_EQ(service.userProperty(kUserPropertySignUpMethod), "guest");
    EXPECT_EQ(service.userId(), "driver-7");

    // An empty value removes the entry, which is why the getters then hold no value instead of an
    // empty string.
    service.setUserProperty(kUserPropertySignUpMethod, "");
    service.setUserId("");
    EXPECT_FALSE(service.userProperty(kUserPropertySignUpMethod).has_value());
    EXPECT_FALSE(service.userId().has_value());

    // A negative duration is refused and the earlier ten seconds stay in force.
    service.setSessionTimeoutDuration(-1ms);
    EXPECT_EQ(service.sessionTimeout(), std::chrono::milliseconds(10s));
    service.setUserProperty("", "x");
    service.logEvent("", {});
    EXPECT_EQ(service.events().size(), 1u) << "a nameless event is reported but kept";
    // One error each for the negative timeout, the nameless property and the nameless event. The
    // cursor dates from the top of the test, so this also shows that clearing with empty values
    // logs no error.
    EXPECT_EQ(errorsSince(cursor, "Analytics"), 3u);
}

TEST_F(AnalyticsTest, StoreGetsOneJsonLinePerEventFromThenOn) {
    const auto path = tempStore("lines");
    service.logEvent(kEventAppOpen, {});  // before the store: memory only
    service.setStorePath(path.string());
    // The quotes in the text need escaping to keep the line valid JSON, and the level appears
    // twice, which is why parameters are stored as a list of name and value pairs and not as an
    // object.
    service.logEvent(kEventLevelEnd, {{kParameterContent, std::string("garage\"2\"")},
                                      {kParameterLevel, std::int64_t{12}},
                                      {"score", 0.5},
                                      {kParameterLevel, std::int64_t{13}}});
    service.setAnalyticsCollectionEnabled(true);
    // The byte 0xff never occurs in valid UTF-8, and the JSON library throws on such text by
    // default. The event must still reach the file as a line that parses.
    service.logEvent(kEventAdImpression, {{kParameterContent, std::string("bad\xff utf8")}});
    // Same path again appends rather than truncates.
    service.setStorePath(path.string());
    service.logEvent(kEventLevelUp, {});
    service.reset();  // drops the store
    service.logEvent(kEventLevelStart, {});

    std::ifstream in(path);
    std::vector<nlohmann::json> lines;
    // A malformed line makes parse throw and fails the test, so every line has to be complete JSON
    // by itself.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    // Five events were logged, but the first came before the store was set and the last after the
    // reset.
    ASSERT_EQ(lines.size(), 3u);

    EXPECT_EQ(lines[0]["name"], kEventLevelEnd);
    EXPECT_EQ(lines[0]["collectionEnabled"], false);
    const auto& p = lines[0]["parameters"];
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0]["name"], kParameterContent);
    EXPECT_EQ(p[0]["value"], "garage\"2\"");
    EXPECT_EQ(p[1]["value"], 12);
    // The library treats 12 and 12.0 as equal, so the integer type needs its own check.
    EXPECT_TRUE(p[1]["value"].is_number_integer());
    EXPECT_EQ(p[2]["value"], 0.5);
    EXPECT_EQ(p[3]["value"], 13) << "repeated names are kept in order";

    EXPECT_EQ(lines[1]["name"], kEventAdImpression);
    EXPECT_EQ(lines[1]["collectionEnabled"], true);
    // Only the start is compared; what stands in for the bad byte is left open.
    EXPECT_TRUE(lines[1]["parameters"][0]["value"].get<std::string>().starts_with("bad"));
    EXPECT_EQ(lines[2]["name"], kEventLevelUp);
    std::filesystem::remove(path);
}

class AnalyticsUnwritableStore : public AnalyticsTest, public ::testing::WithParamInterface<const char*> {};

// A missing folder fails on open; /dev/full opens fine and fails on the first write.
TEST_P(AnalyticsUnwritableStore, ReportedOnceAndEventsStayInMemory) {
    const std::string path = GetParam();
    if (path == "/dev/full" && !std::filesystem::exists(path)) GTEST_SKIP() << "no /dev/full here";
    std::size_t cursor = pk::Log::count();
    service.setStorePath(path);
    for (int i = 0; i < 3; ++i) service.logEvent(kEventLevelStart, {{kParameterLevel, std::int64_t{i}}});
    // Three events meet the same broken store, yet the path is reported once and not once per
    // event.
    EXPECT_EQ(errorsSince(cursor, path), 1u);
    const auto events = service.events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(std::get<std::int64_t>(events[2].parameter(kParameterLevel)->value), 2);
}

INSTANTIATE_TEST_SUITE_P(Paths, AnalyticsUnwritableStore,
                         ::testing::Values("/nonexistent-parkline-dir/events.jsonl", "/dev/full"));

TEST_F(AnalyticsTest, ResetWaitsForPendingWorkThenForgetsEverything) {
    std::atomic<bool> continuationDone{false};
    // Taken by the check started below, before a second status is preset.
    service.setNextDependencyStatus(DependencyStatus::UnavailableUpdating);
    service.setAnalyticsCollectionEnabled(true);
    service.setUserProperty(kUserPropertySignUpMethod, "guest");
    service.setUserId("u1");
    service.setSessionTimeoutDuration(5s);
    service.logEvent(kEventAppOpen, {});
    checkAndFixDependenciesAsync()->continueWith([&](DependencyStatus) {
        // Keeps the continuation busy so that it is most likely unfinished when reset is called,
        // which then has to wait for it.
        std::this_thread::sleep_for(20ms);
        continuationDone = true;
    });
    const auto path = tempStore("reset");
    service.setStorePath(path.string());
    // No check uses this one before the reset. If it survived, the check made afterwards would
    // report it instead of Available.
    service.setNextDependencyStatus(DependencyStatus::UnavailableOther);

    service.reset();
    EXPECT_TRUE(continuationDone.load());
    EXPECT_TRUE(service.events().empty());
    EXPECT_FALSE(service.collectionEnabled());
    EXPECT_FALSE(service.userProperty(kUserPropertySignUpMethod).has_value());
    EXPECT_FALSE(service.userId().has_value());
    EXPECT_FALSE(service.sessionTimeout().has_value());

    auto check = checkAndFixDependenciesAsync();
    service.logEvent(kEventAppOpen, {});
    service.waitForIdle();
    EXPECT_EQ(check->result(), DependencyStatus::Available);
    // file_size throws for a missing file, so this relies on setStorePath having created it. The
    // event logged after the reset must not have reached it.
    EXPECT_EQ(std::filesystem::file_size(path), 0u) << "the store path is forgotten too";
    std::filesystem::remove(path);
}

TEST(AnalyticsApp, DefaultInstanceIsOneApp) {
    EXPECT_EQ(&App::defaultInstance(), &App::defaultInstance());
    EXPECT_EQ(App::defaultInstance().name(), "[DEFAULT]");
}

// Many delayed tasks with several workers waiting on the same due times: a worker must not
// touch a queue entry another worker has already taken (run this under the sanitizers).
TEST(AnalyticsWorkerPool, DelayedTasksAllRunAndEarlierDueRunsFirst) {
    // Declared outside the block so that it outlives the pools whose tasks refer to it.
    std::atomic<int> ran{0};
    {
        WorkerPool pool(4);
        // The delays cycle through 1, 2, 3 and 4 ms, so about 75 tasks share each delay and the
        // four workers compete for them.
        for (int i = 0; i < 300; ++i) pool.post([&ran] { ++ran; }, std::chrono::milliseconds(1 + i % 4));
        pool.waitForIdle();
        EXPECT_EQ(ran.load(), 300);

        // With a single worker, the order of the results depends on due times alone.
        WorkerPool single(1);
        std::mutex m;
        std::vector<int> order;
        // Builds a task that notes its number. The number is copied because the parameter is gone
        // once push returns; the list and the mutex are shared by reference.
        auto push = [&](int v) {
            return [&, v] {
                std::lock_guard lock(m);
                order.push_back(v);
            };
        };
        // Posted first but due last, so 3 must end up behind the two immediate tasks.
        single.post(push(3), 30ms);
        single.post(push(1));
        single.post(push(2));
        single.waitForIdle();
        EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

        // A throwing task is logged and the worker carries on.
        std::size_t cursor = pk::Log::count();
        single.post([] { throw std::runtime_error("boom"); });
        single.post(push(4));
        single.waitForIdle();
        EXPECT_EQ(errorsSince(cursor, "boom"), 1u);
        EXPECT_EQ(order.back(), 4);

        // Far-future tasks are dropped when the pool goes; a huge delay must not overflow.
        pool.post([&ran] { ++ran; }, std::chrono::hours(24 * 365 * 100));
        // Adding the largest duration to the present time would overflow and could land in the
        // past, making the task due at once. No wait follows these two posts, since it would have
        // to last until they are due.
        pool.post([&ran] { ++ran; }, WorkerPool::Clock::duration::max());
    }
    // Checked after the pools are destroyed: had either far-off task run, the count would be above
    // 300.
    EXPECT_EQ(ran.load(), 300);
}

// Without threads (the browser build) the main loop runs the due tasks once a frame: nothing
// runs before it is due, due tasks run in due order, and a wait runs whatever is left.
TEST(AnalyticsWorkerPool, MainLoopPoolRunsDueTasksOnlyWhenTheLoopAsks) {
    std::vector<int> order;
    // No worker thread takes these tasks; they run inside runDueOnMainLoop or waitForIdle, on the
    // calling thread, so the list needs no lock.
    WorkerPool pool(1, WorkerPool::Mode::MainLoop);
    pool.post([&] { order.push_back(3); }, std::chrono::hours(1));
    pool.post([&] { order.push_back(2); }, 1ms);
    pool.post([&] { order.push_back(1); });
    EXPECT_TRUE(order.empty());  // posting runs nothing
    // Long enough for the 1 ms task to fall due, while the one due in an hour stays queued.
    std::this_thread::sleep_for(5ms);
    WorkerPool::runDueOnMainLoop();
    // Task 1 was posted after task 2 but was due earlier, so it comes first.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));

    std::size_t cursor = pk::Log::count();
    pool.post([] { throw std::runtime_error("main-loop boom"); });
    pool.post([&] {
        // While a task runs, the main thread counts as the pool's worker, which is how the nested
        // wait can be recognised and refused.
        EXPECT_TRUE(pool.onWorkerThread());
        pool.waitForIdle();  // from inside a task: refused, not recursed into
        order.push_back(4);
    });
    pool.waitForIdle();
    EXPECT_EQ(errorsSince(cursor, "main-loop boom"), 1u);
    // The wait gets past the throwing task, runs 4, and then runs 3 without sitting out its hour.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 4, 3}));
    EXPECT_FALSE(pool.onWorkerThread());

    // A pool gone with tasks queued is no longer visited.
    auto gone = std::make_unique<WorkerPool>(1, WorkerPool::Mode::MainLoop);
    // Due at once but never run: the pool is destroyed before the loop asks for tasks, so the list
    // stays at four entries.
    gone->post([&] { order.push_back(5); });
    gone.reset();
    WorkerPool::runDueOnMainLoop();
    EXPECT_EQ(order.size(), 4u);
}

namespace {

// A long session keeps the latest events in memory, a reader's cursor still reads on, and the
// event file is set aside once full instead of growing with every level.
TEST_F(AnalyticsTest, MemoryAndTheEventFileStayBoundedOverALongSession) {
    const auto path = tempStore("bounded.jsonl");
    service.setStorePath(path.string());
    std::size_t cursor = 0;
    const std::string padding(200, 'x');
    // 3000 events more than memory keeps, so levels 0 to 2999 are dropped and the oldest one kept
    // has level 3000.
    const std::size_t total = Service::kKeptEvents + 3000;
    for (std::size_t i = 0; i < total; ++i) {
        service.logEvent(kEventLevelStart, {{kParameterContent, padding}, {kParameterLevel, std::int64_t(i)}});
        // Reads levels 0 to 10, which leaves the cursor at 11, well inside the range that is
        // dropped later.
        if (i == 10) EXPECT_EQ(service.eventsSince(cursor).size(), 11u);
    }
    const auto kept = service.events();
    ASSERT_EQ(kept.size(), Service::kKeptEvents);
    EXPECT_EQ(std::get<std::int64_t>(kept.front().parameter(kParameterLevel)->value), std::int64_t(total - Service::kKeptEvents));
    // The cursor stands at 11 while the oldest kept event is number 3000, so the 2989 in between
    // are passed over and reading goes on from there.
    EXPECT_EQ(service.eventsSince(cursor).size(), Service::kKeptEvents) << "what was dropped unread is skipped";
    EXPECT_TRUE(service.eventsSince(cursor).empty());

    // About 260 bytes a line: the file has been set aside once and started again.
    const auto aside = path.string() + ".1";
    ASSERT_TRUE(std::filesystem::exists(aside));
    EXPECT_LT(std::filesystem::file_size(path), Service::kStoreFileLimit);
    // A file is set aside only once it has reached the limit, so the old one is at least that
    // large while the current one is still below it.
    EXPECT_GE(std::filesystem::file_size(aside), Service::kStoreFileLimit);
    std::ifstream in(path);
    std::string last, line;
    while (std::getline(in, line)) last = line;
    // Levels count from 0, so the last event carries total - 1.
    EXPECT_NE(last.find("\"value\":" + std::to_string(total - 1)), std::string::npos) << "the newest event is in the file";
    service.setStorePath("");
    std::filesystem::remove(path);
    // tempStore clears only the main path, so the file set aside has to be removed here as well.
    std::filesystem::remove(aside);
}

}  // namespace
