#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/analytics/WorkerPool.h"

// Local, in-process stand-in for the vendor analytics SDK: it keeps what it receives and
// lists it, with the SDK's shape (asynchronous dependency check, default app, thread-safe
// service) so the game code is written as it would be against the real one.
namespace pk::analytics {

inline constexpr const char* kEventLevelStart = "level_start";
inline constexpr const char* kEventLevelUp = "level_up";
inline constexpr const char* kEventLevelEnd = "level_end";
inline constexpr const char* kEventAdImpression = "ad_impression";
inline constexpr const char* kEventAppOpen = "app_open";

inline constexpr const char* kParameterContent = "content";
inline constexpr const char* kParameterLevel = "level";

inline constexpr const char* kUserPropertySignUpMethod = "sign_up_method";

enum class DependencyStatus {
    Available = 0,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};

// "Available", "UnavailableDisabled", ...; "Unknown" for a value outside the enum.
const char* statusName(DependencyStatus status);

struct Parameter {
    std::string name;
    std::variant<std::string, std::int64_t, double> value;
};

struct Event {
    std::string name;
    std::vector<Parameter> parameters;
    // Whether collection was switched on when the event was logged. Events logged while it
    // is off are still recorded (the real SDK queues them until collection starts).
    bool collectionEnabled = true;

    // The first parameter with this name, or nullptr.
    const Parameter* parameter(std::string_view parameterName) const;
};

// What checkAndFixDependenciesAsync returns.
class DependencyCheck {
public:
    // Runs `continuation` on a worker thread once the check has ended (at once, still on a
    // worker, if it has already ended). Each continuation runs exactly once.
    void continueWith(std::function<void(DependencyStatus)> continuation);

    // The status it ended with, or nothing while it is still running.
    std::optional<DependencyStatus> result() const;

private:
    friend std::shared_ptr<DependencyCheck> checkAndFixDependenciesAsync();
    DependencyCheck() = default;
    void complete(DependencyStatus status);

    mutable std::mutex mutex_;
    std::optional<DependencyStatus> result_;
    std::vector<std::function<void(DependencyStatus)>> continuations_;
};

// Starts the device check; it ends on a worker after a few milliseconds with the status
// set by Service::setNextDependencyStatus.
std::shared_ptr<DependencyCheck> checkAndFixDependenciesAsync();

class App {
public:
    static App& defaultInstance();
    std::string_view name() const { return "[DEFAULT]"; }

private:
    App() = default;
};

// Thread-safe: the dependency check's continuation configures it from a worker while the
// main thread logs events.
//
// Collection starts switched off, as for an app that asks for consent first, so events sent
// before the start-up configuration are recorded with collectionEnabled = false.
// An empty user-property value or user id clears it, as a null does in the real SDK.
class Service {
public:
    // The latest events kept in memory; older ones have been delivered and are dropped.
    static constexpr std::size_t kKeptEvents = 4096;
    // The event store file is set aside as "<path>.1" (replacing an older one) once it holds
    // this many bytes, so a long-lived install keeps at most about twice that on disk.
    static constexpr std::uintmax_t kStoreFileLimit = 1 << 20;

    static Service& instance();

    void logEvent(const std::string& name, std::vector<Parameter> parameters);
    void setAnalyticsCollectionEnabled(bool enabled);
    void setUserProperty(const std::string& name, const std::string& value);
    void setUserId(const std::string& id);
    void setSessionTimeoutDuration(std::chrono::milliseconds duration);

    // What it received and still keeps (the latest kKeptEvents), for tests and the driver.
    std::vector<Event> events() const;
    // Kept events logged since `cursor` (a count of events ever logged); the cursor moves to
    // the end. A cursor past the end (after reset) starts again from the first kept event.
    std::vector<Event> eventsSince(std::size_t& cursor) const;
    bool collectionEnabled() const;
    std::optional<std::string> userProperty(const std::string& name) const;
    std::optional<std::string> userId() const;
    std::optional<std::chrono::milliseconds> sessionTimeout() const;

    // Test and set-up controls.
    // What the next dependency check ends with; used once, then back to Available.
    void setNextDependencyStatus(DependencyStatus status);
    // Appends each event from now on as one JSON line to `path` ("" = memory only):
    //   {"name":"level_end","collectionEnabled":true,"parameters":[{"name":"level","value":3}]}
    // Parameters stay a list so order and repeated names survive. A file that cannot be
    // opened or written is reported once and dropped; the service goes on in memory.
    void setStorePath(const std::string& path);
    // Waits for pending checks and continuations, then forgets everything, store path included.
    void reset();
    // Blocks until every pending check and continuation has run. Not from a continuation.
    void waitForIdle();

    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

private:
    friend class DependencyCheck;
    friend std::shared_ptr<DependencyCheck> checkAndFixDependenciesAsync();

    Service();
    DependencyStatus takeNextDependencyStatus();
    void appendToStore(const Event& event);  // caller holds mutex_
    void rotateStore();                      // caller holds mutex_
    void closeStore();                       // caller holds mutex_

    mutable std::mutex mutex_;
    std::deque<Event> events_;
    std::size_t droppedEvents_ = 0;  // logged before events_.front()
    bool collectionEnabled_ = false;
    std::map<std::string, std::string> userProperties_;
    std::optional<std::string> userId_;
    std::optional<std::chrono::milliseconds> sessionTimeout_;
    DependencyStatus nextStatus_ = DependencyStatus::Available;
    std::string storePath_;
    std::ofstream store_;
    // Last, so it is destroyed first: workers are joined while the state they touch is alive.
    WorkerPool workers_;
};

}  // namespace pk::analytics
