/*
 * Records analytics events and settings in memory, optionally appends each event to a file, and
 * runs simulated dependency checks on a worker pool. A check takes its status when it starts;
 * after a short delay complete() stores it and posts the waiting continuations to the same pool.
 * Service guards its state with one mutex, and each DependencyCheck has its own. Neither is held
 * while a continuation runs, so a continuation can call back into the service. Events go to the
 * store first and then into a bounded queue that readers follow with a cursor.
 */
#include "platform/analytics/Analytics.h"

#include <filesystem>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"

namespace pk::analytics {
namespace {

// The real check talks to the device's services; a few milliseconds keeps callers honest
// about it being asynchronous without slowing tests down.
constexpr auto kDependencyCheckDelay = std::chrono::milliseconds(5);
// Two workers, so a continuation can run while another check is still ending.
constexpr std::size_t kWorkerCount = 2;

nlohmann::json toJson(const Event& event) {
    nlohmann::json parameters = nlohmann::json::array();
    for (const auto& p : event.parameters) {
        nlohmann::json value;
        // Whichever type the variant holds decides the JSON type: string, integer or
        // floating-point number.
        std::visit([&value](const auto& v) { value = v; }, p.value);
        // A list of pairs that each start with a string becomes a JSON object, so this appends one
        // object per parameter.
        parameters.push_back({{"name", p.name}, {"value", std::move(value)}});
    }
    return {{"name", event.name}, {"collectionEnabled", event.collectionEnabled}, {"parameters", std::move(parameters)}};
}

}  // namespace

// The switch has no default, so compilers that check enum switches can point out a status left
// unhandled.
const char* statusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "Unknown";
}

// The pointer leads into this event's own vector: it is valid only while the event lives and its
// parameters stay unchanged.
const Parameter* Event::parameter(std::string_view parameterName) const {
    for (const auto& p : parameters)
        if (p.name == parameterName) return &p;
    return nullptr;
}

// ---- DependencyCheck ----------------------------------------------------------------------

void DependencyCheck::continueWith(std::function<void(DependencyStatus)> continuation) {
    // Calling an empty std::function throws, so it is refused here rather than failing later on a
    // worker.
    if (!continuation) {
        Log::error("Analytics: continueWith given an empty continuation; ignored");
        return;
    }
    DependencyStatus status;
    {
        // The test and the push share one lock. Otherwise complete() could empty the list between
        // them and this continuation would never run.
        std::lock_guard lock(mutex_);
        if (!result_) {
            continuations_.push_back(std::move(continuation));
            return;
        }
        status = *result_;
    }
    Service::instance().workers_.post([fn = std::move(continuation), status] { fn(status); });
}

std::optional<DependencyStatus> DependencyCheck::result() const {
    std::lock_guard lock(mutex_);
    return result_;
}

void DependencyCheck::complete(DependencyStatus status) {
    std::vector<std::function<void(DependencyStatus)>> pending;
    {
        std::lock_guard lock(mutex_);
        // The first result stands; a second completion changes nothing and runs nothing.
        if (result_) return;
        result_ = status;
        // Taking the whole list while setting the result makes each continuation run once: those
        // queued before are posted below, and later ones see result_ and post themselves.
        pending.swap(continuations_);
    }
    // Posted rather than called here, so each continuation is its own task: one that blocks
    // or throws does not hold up the others.
    auto& workers = Service::instance().workers_;
    for (auto& fn : pending) workers.post([fn = std::move(fn), status] { fn(status); });
}

std::shared_ptr<DependencyCheck> checkAndFixDependenciesAsync() {
    auto& service = Service::instance();
    // std::make_shared cannot reach the private constructor; this function can, as a friend.
    std::shared_ptr<DependencyCheck> check(new DependencyCheck);
    // Taken now, not when the check ends, so a test that sets a status and then starts a
    // check gets that status even if another check is still in flight.
    const DependencyStatus status = service.takeNextDependencyStatus();
    // The task holds a shared_ptr, so the check completes and its continuations run even if the
    // caller drops the returned one.
    service.workers_.post([check, status] { check->complete(status); }, kDependencyCheckDelay);
    return check;
}

App& App::defaultInstance() {
    static App app;
    return app;
}

// ---- Service ------------------------------------------------------------------------------

Service::Service() : workers_(kWorkerCount) {}

// Built on first use; C++ makes that initialisation thread-safe, so any thread may make the first
// call.
Service& Service::instance() {
    static Service service;
    return service;
}

void Service::logEvent(const std::string& name, std::vector<Parameter> parameters) {
    // The real SDK drops a nameless event; here it is kept so nothing the game sent is lost,
    // but the caller's mistake is made visible.
    if (name.empty()) Log::error("Analytics: event logged with an empty name");
    // One lock covers the flag, the file and the queue, so the file's lines and the kept events
    // come in the same order.
    std::lock_guard lock(mutex_);
    Event event{name, std::move(parameters), collectionEnabled_};
    // Must come before the move into events_ below, which leaves the local event emptied.
    appendToStore(event);
    // Makes room before adding, so the queue never exceeds kKeptEvents. The 4097th event drops the
    // first: droppedEvents_ becomes 1, the size stays 4096, and their sum is still the number
    // logged since the last reset.
    if (events_.size() >= kKeptEvents) {
        events_.pop_front();
        ++droppedEvents_;
    }
    events_.push_back(std::move(event));
}

void Service::setAnalyticsCollectionEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    collectionEnabled_ = enabled;
}

void Service::setUserProperty(const std::string& name, const std::string& value) {
    if (name.empty()) {
        Log::error("Analytics: user property with an empty name ignored");
        return;
    }
    std::lock_guard lock(mutex_);
    if (value.empty())
        userProperties_.erase(name);
    else
        userProperties_[name] = value;
}

void Service::setUserId(const std::string& id) {
    std::lock_guard lock(mutex_);
    if (id.empty())
        userId_.reset();
    else
        userId_ = id;
}

void Service::setSessionTimeoutDuration(std::chrono::milliseconds duration) {
    // Zero is accepted. A refused value leaves the earlier timeout, or none, in place.
    if (duration.count() < 0) {
        Log::error("Analytics: negative session timeout " + std::to_string(duration.count()) +
                   " ms ignored; keeping the previous one");
        return;
    }
    std::lock_guard lock(mutex_);
    sessionTimeout_ = duration;
}

// Returns copies, so the caller can walk them without the lock while other threads go on logging.
std::vector<Event> Service::events() const {
    std::lock_guard lock(mutex_);
    return {events_.begin(), events_.end()};
}

std::vector<Event> Service::eventsSince(std::size_t& cursor) const {
    std::lock_guard lock(mutex_);
    const std::size_t end = droppedEvents_ + events_.size();
    if (cursor > end) cursor = 0;  // the list was reset under the reader
    // Turns the running count into an index. With 10 dropped and 4096 kept, end is 4106: a cursor
    // of 4100 gives index 4090 and returns 6 events. A cursor of 3 is behind the oldest kept
    // event, so reading starts at index 0 and the 7 events between are missed.
    const std::size_t from = cursor < droppedEvents_ ? 0 : cursor - droppedEvents_;
    std::vector<Event> out(events_.begin() + static_cast<std::ptrdiff_t>(from), events_.end());
    cursor = end;
    return out;
}

bool Service::collectionEnabled() const {
    std::lock_guard lock(mutex_);
    return collectionEnabled_;
}

std::optional<std::string> Service::userProperty(const std::string& name) const {
    std::lock_guard lock(mutex_);
    const auto it = userProperties_.find(name);
    if (it == userProperties_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> Service::userId() const {
    std::lock_guard lock(mutex_);
    return userId_;
}

std::optional<std::chrono::milliseconds> Service::sessionTimeout() const {
    std::lock_guard lock(mutex_);
    return sessionTimeout_;
}

void Service::setNextDependencyStatus(DependencyStatus status) {
    std::lock_guard lock(mutex_);
    nextStatus_ = status;
}

DependencyStatus Service::takeNextDependencyStatus() {
    std::lock_guard lock(mutex_);
    // Reads and resets under one lock, so two checks started together cannot both take the same
    // status.
    return std::exchange(nextStatus_, DependencyStatus::Available);
}

void Service::setStorePath(const std::string& path) {
    std::lock_guard lock(mutex_);
    // An ofstream that is already open cannot open another file, so the old store is closed first.
    // This also makes an empty path switch the store off.
    closeStore();
    if (path.empty()) return;
    store_.open(path, std::ios::out | std::ios::app);
    if (!store_.is_open()) {
        Log::error("Analytics: cannot open event store '" + path + "'; keeping events in memory only");
        // The failed open leaves the stream's error flag set; this removes it.
        store_.clear();
        return;
    }
    storePath_ = path;
}

void Service::appendToStore(const Event& event) {
    if (!store_.is_open()) return;
    // Replace rather than throw on text that is not UTF-8: the event is still worth keeping.
    store_ << toJson(event).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Pushes the line out of the buffer now, so that a write failure shows in the test below and
    // not at some later event.
    store_.flush();
    if (!store_) {
        Log::error("Analytics: cannot write event store '" + storePath_ + "'; keeping events in memory only");
        // With the store closed, later calls return at the top. The event itself is not lost, as
        // logEvent() still adds it to events_.
        closeStore();
        return;
    }
    // Checked after writing, so a line is never split between files and the file can pass the
    // limit by part of its last line. The limit is 1 << 20, or 1048576 bytes.
    if (static_cast<std::uintmax_t>(store_.tellp()) >= kStoreFileLimit) rotateStore();
}

void Service::rotateStore() {
    // What the file holds counts as delivered: set it aside (the one before it goes) and
    // start an empty one.
    const std::string path = storePath_;
    // Closed before the rename because some platforms refuse to rename an open file.
    store_.close();
    std::error_code ec;
    std::filesystem::rename(path, path + ".1", ec);
    if (ec) Log::error("Analytics: cannot set aside the full event store '" + path + "' (" + ec.message() + "); starting it again");
    store_.clear();
    // Truncates in case the rename failed: the full file would otherwise stay over the limit and
    // be rotated again after each event.
    store_.open(path, std::ios::out | std::ios::trunc);
    if (!store_.is_open()) {
        Log::error("Analytics: cannot reopen event store '" + path + "'; keeping events in memory only");
        closeStore();
    }
}

void Service::closeStore() {
    if (store_.is_open()) store_.close();
    // Comes after close(), which can set an error flag itself.
    store_.clear();
    storePath_.clear();
}

void Service::reset() {
    // Waits before locking: a pending continuation may call the service and need mutex_, so
    // waiting with the lock held could deadlock. It also keeps pending work from writing into the
    // fresh state.
    waitForIdle();
    std::lock_guard lock(mutex_);
    events_.clear();
    droppedEvents_ = 0;
    collectionEnabled_ = false;
    userProperties_.clear();
    userId_.reset();
    sessionTimeout_.reset();
    nextStatus_ = DependencyStatus::Available;
    closeStore();
}

void Service::waitForIdle() { workers_.waitForIdle(); }

}  // namespace pk::analytics
