/*
 * Simulates an advert network inside the process. A load is decided on the spot by decide(), then
 * schedule() sends its report to the engine's queue, by way of a single worker thread unless
 * synchronous. Showing is separate: present() builds an overlay and fills the one onScreen slot,
 * earn() marks it, and closeShowing() empties it, each handing its report to deliver(). The
 * settings and the slot share one State without a lock, since the worker only posts tasks and
 * counts them.
 */
#include "platform/ads/AdNetwork.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <random>

#include "platform/ads/AdOverlay.h"
#include "platform/analytics/WorkerPool.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Template.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace pk::ads {
namespace {

struct Rule {
    AdNetwork::Outcome outcome;
    std::string message;
};

struct OnScreen {
    std::uint64_t id = 0;
    AdNetwork::Screen screen;
    Ref<SceneObject> overlay;
    bool earned = false;
};

// How the overlay looks (the game's screen data); none: a bare text and close button.
Template& overlayLook() {
    // Kept outside State because reset() replaces that object whole.
    static Template look;
    return look;
}

// Main-thread state of the network.
struct State {
    double fillRate = 1.0;
    std::mt19937_64 rng{AdNetwork::kDefaultSeed};
    std::string failureMessage = "No fill.";
    std::map<std::string, Rule> unitRules;
    std::map<Format, std::deque<Rule>> next;
    bool synchronous = false;
    std::chrono::milliseconds delay = AdNetwork::kDefaultLoadDelay;
    double watchTime = AdNetwork::kDefaultWatchSeconds;
    Reward reward{"coins", 10.0};
    NativeAssets assets;
    std::deque<AdNetwork::Request> requests;
    std::optional<std::string> failShow;
    std::optional<OnScreen> onScreen;
};

State& state() {
    static State s;
    return s;
}

// Bumped by reset(): reports posted before it are dropped when they arrive.
std::atomic<std::uint64_t> generation{1};
// Outside State, so reset() does not restart the ids and an old close listener cannot match a
// newer showing.
std::uint64_t showings = 0;

// The worker that waits out load delays. Made on first use, after the log and the engine's
// main-thread queue, so it is torn down (and joined) before them at exit and never posts
// into a queue that no longer exists.
struct Worker {
    Worker() {
        Log::count();
        Engine::post([] {});
    }
    analytics::WorkerPool pool{1};  // one thread: reports leave in the order they were asked for
    std::mutex mutex;
    std::condition_variable idle;
    int inFlight = 0;
};

Worker& worker() {
    static Worker w;
    return w;
}

// Posts `task` for the main thread, after the load delay unless synchronous.
void schedule(AdNetwork::Report task) {
    // Captured when the report is scheduled: one made at generation 1 finds 2 after a reset() and
    // does nothing when it runs.
    const std::uint64_t gen = generation.load();
    AdNetwork::Report guarded = [gen, task = std::move(task)] {
        if (gen == generation.load()) task();
    };
    State& s = state();
    if (s.synchronous) {
        Engine::post(std::move(guarded));
        return;
    }
    Worker& w = worker();
    {
        std::lock_guard lock(w.mutex);
        // Counted before the pool has the task, so waitForLoads() cannot see zero while this
        // report is still to come.
        ++w.inFlight;
    }
    w.pool.post(
        [&w, guarded = std::move(guarded)]() mutable {
            // Posting comes before the count drops: once waitForLoads() sees zero, the reports are
            // already in the engine's queue.
            Engine::post(std::move(guarded));
            {
                std::lock_guard lock(w.mutex);
                --w.inFlight;
            }
            w.idle.notify_all();
        },
        s.delay);
}

// Returns nullopt for a fill, otherwise the error to report. A request settled by a queued outcome
// or a unit rule takes no random draw, so forcing it does not shift the results of later draws.
std::optional<LoadAdError> decide(Format format, const std::string& unitId) {
    State& s = state();
    // A long session asks for an advert with every level; only the latest are kept.
    if (s.requests.size() >= AdNetwork::kKeptRequests) s.requests.pop_front();
    s.requests.push_back(AdNetwork::Request{format, unitId});
    // An empty id is refused here, before it can use up a queued outcome or a draw.
    if (unitId.empty()) {
        Log::error(std::string("Ads: ") + formatName(format) + " advert requested without a unit id");
        return LoadAdError{ErrorCode::InvalidRequest, "The advert unit id is empty."};
    }
    std::optional<Rule> rule;
    if (auto it = s.next.find(format); it != s.next.end() && !it->second.empty()) {
        rule = std::move(it->second.front());
        it->second.pop_front();
    } else if (auto r = s.unitRules.find(unitId); r != s.unitRules.end()) {
        rule = r->second;
    } else {
        // 53 random bits as a double in [0, 1): the same on every standard library.
        const double draw = static_cast<double>(s.rng() >> 11) * 0x1.0p-53;
        // The draw is below 1, so a rate of 1 always fills and a rate of 0 never does; at 0.25 a
        // draw of 0.2 fills and 0.3 fails.
        rule = Rule{draw < s.fillRate ? AdNetwork::Outcome::Fill : AdNetwork::Outcome::Fail, {}};
    }
    if (rule->outcome == AdNetwork::Outcome::Fill) return std::nullopt;
    return LoadAdError{ErrorCode::NoFill, rule->message.empty() ? s.failureMessage : rule->message};
}

// Takes the overlay off screen; the object itself goes at the end of the frame.
void removeOverlay(OnScreen& shown) {
    SceneObject* overlay = shown.overlay.get();
    if (!overlay) return;
    overlay->name = "AdOverlay (closed)";  // a new advert shown this frame must not be mistaken for it
    overlay->setActive(false);
    if (Engine::currentOrNull()) pk::destroy(*overlay);
}

bool closeShowing(std::optional<std::uint64_t> id) {
    State& s = state();
    if (!s.onScreen || (id && s.onScreen->id != *id)) return false;
    // Moved out first, because emptying the slot would destroy the owner and closed report needed
    // below. The slot is free by the time the closed handler runs, so that handler can show the
    // next advert.
    OnScreen shown = std::move(*s.onScreen);
    s.onScreen.reset();
    removeOverlay(shown);
    AdNetwork::deliver(shown.screen.owner, shown.screen.closed);
    return true;
}

}  // namespace

void AdNetwork::setOverlayLook(Template look) { overlayLook() = std::move(look); }

void AdNetwork::setNext(Format format, Outcome outcome, std::string message) {
    state().next[format].push_back(Rule{outcome, std::move(message)});
}

void AdNetwork::setFillRate(double rate) {
    // Written as a negation so NaN, which fails every comparison here, is caught too. For example,
    // 1.5 becomes 1 and -0.5 becomes 0.
    if (!(rate >= 0.0 && rate <= 1.0)) {
        const double clamped = rate > 1.0 ? 1.0 : 0.0;  // NaN counts as 0: no fill
        Log::error("Ads: fill rate " + std::to_string(rate) + " is outside 0..1; using " + std::to_string(clamped));
        rate = clamped;
    }
    state().fillRate = rate;
}

void AdNetwork::setSeed(std::uint64_t seed) { state().rng.seed(seed); }
void AdNetwork::setFailureMessage(std::string message) { state().failureMessage = std::move(message); }

void AdNetwork::setUnitRule(const std::string& unitId, Outcome outcome, std::string message) {
    state().unitRules[unitId] = Rule{outcome, std::move(message)};
}

void AdNetwork::clearUnitRule(const std::string& unitId) { state().unitRules.erase(unitId); }
void AdNetwork::setSynchronous(bool synchronous) { state().synchronous = synchronous; }

void AdNetwork::setLoadDelay(std::chrono::milliseconds delay) {
    if (delay.count() < 0) {
        Log::error("Ads: negative load delay " + std::to_string(delay.count()) + " ms; using 0");
        delay = std::chrono::milliseconds::zero();
    }
    state().delay = delay;
}

void AdNetwork::setWatchTime(double seconds) {
    // The negation also catches NaN. Zero is accepted, but the overlay reads it as nothing to
    // earn, so a rewarded advert then earns only through a direct earn().
    if (!(seconds >= 0.0)) {
        Log::error("Ads: watch time " + std::to_string(seconds) + " s is not a duration; using " +
                   std::to_string(kDefaultWatchSeconds));
        seconds = kDefaultWatchSeconds;
    }
    state().watchTime = seconds;
}

void AdNetwork::setReward(Reward reward) { state().reward = std::move(reward); }
Reward AdNetwork::reward() { return state().reward; }
void AdNetwork::setNativeAssets(NativeAssets assets) { state().assets = std::move(assets); }
const NativeAssets& AdNetwork::nativeAssets() { return state().assets; }

bool AdNetwork::earn() {
    State& s = state();
    if (!s.onScreen || s.onScreen->screen.format != Format::Rewarded || s.onScreen->earned) return false;
    // The timer and a direct earn() can both arrive here; this flag makes the second return false.
    // The advert stays on screen until closed.
    s.onScreen->earned = true;
    deliver(s.onScreen->screen.owner, s.onScreen->screen.earned);
    return true;
}

bool AdNetwork::close() { return closeShowing(std::nullopt); }

void AdNetwork::failShow(std::string message) { state().failShow = std::move(message); }

std::optional<Format> AdNetwork::showing() {
    const State& s = state();
    if (!s.onScreen) return std::nullopt;
    return s.onScreen->screen.format;
}

SceneObject* AdNetwork::overlay() {
    const State& s = state();
    return s.onScreen ? s.onScreen->overlay.get() : nullptr;
}

std::vector<AdNetwork::Request> AdNetwork::requests() { return {state().requests.begin(), state().requests.end()}; }

void AdNetwork::waitForLoads() {
    Worker& w = worker();
    // Without threads nothing else would run the loads while this waits.
    w.pool.waitForIdle();
    std::unique_lock lock(w.mutex);
    w.idle.wait(lock, [&w] { return w.inFlight == 0; });
}

void AdNetwork::reset() {
    ++generation;
    State& s = state();
    // Must precede the assignment below, which drops the reference used to find the overlay.
    if (s.onScreen) removeOverlay(*s.onScreen);
    s = State{};
}

void AdNetwork::load(Format format, const std::string& unitId, std::weak_ptr<void> owner, LoadDone done) {
    loadUnowned(format, unitId, [owner = std::move(owner), done = std::move(done)](const auto& error) {
        auto alive = owner.lock();  // holds the advert for the length of the report
        if (alive && done) done(error);
    });
}

void AdNetwork::loadUnowned(Format format, const std::string& unitId, LoadDone done) {
    // Settled before scheduling, so a rule or outcome set after this call affects only later
    // loads.
    auto error = decide(format, unitId);
    schedule([done = std::move(done), error = std::move(error)] {
        if (done) done(error);
    });
}

// Takes the loads' path and delay, but adds nothing to requests() and uses up no outcome.
void AdNetwork::initialize(Report done) { schedule(std::move(done)); }

std::optional<AdError> AdNetwork::present(Screen screen) {
    State& s = state();
    // Tested first, so a forced failure is used up even when another advert is on screen.
    if (s.failShow) {
        AdError error{ErrorCode::ShowFailed, std::move(*s.failShow)};
        s.failShow.reset();
        return error;
    }
    if (s.onScreen)
        return AdError{ErrorCode::AlreadyShowing,
                       std::string("Another advert is on screen (") + formatName(s.onScreen->screen.format) + ")."};
    Engine* engine = Engine::currentOrNull();
    if (!engine) {
        Log::error(std::string("Ads: no engine is running to show the ") + formatName(screen.format) + " advert on");
        return AdError{ErrorCode::Internal, "There is no screen to show the advert on."};
    }

    const std::uint64_t id = ++showings;
    SceneObject& root = engine->create("AdOverlay");
    engine->keep(root);
    // The look is built first so the lookups below find its Text, AdOverlay and Close child; each
    // is added only where the look has none.
    if (overlayLook()) overlayLook().build(root);
    const std::string label = std::string(formatName(screen.format)) + " advert";
    (root.get<Text>() ? *root.get<Text>() : root.add<Text>()).setText(label);
    auto& timer = root.get<AdOverlay>() ? *root.get<AdOverlay>() : root.add<AdOverlay>();
    timer.showing = id;
    // Zero tells the overlay there is nothing to earn, which hides its reward panel and stops the
    // count. It must be set before timer.present(), which reads it.
    timer.watchTime = screen.format == Format::Rewarded ? s.watchTime : 0.0;
    timer.present(label);
    SceneObject* closeObject = root.find("Close");
    if (!closeObject) {
        closeObject = &engine->create("Close", &root);
        closeObject->add<Text>().setText("Close");
    }
    Button* close = closeObject->get<Button>();
    if (!close) {
        close = &closeObject->add<Button>();
        close->role = "danger";  // leaving, as the screen file's close
    }
    // Bound to this id instead of calling close(), which would take down whatever is on screen.
    close->onClick.addListener([id] { closeShowing(id); });

    // Posted before the next line moves screen away, and ahead of any earned or closed report of
    // this showing.
    deliver(screen.owner, screen.opened);
    s.onScreen = OnScreen{id, std::move(screen), Ref<SceneObject>(root), false};
    return std::nullopt;
}

// Skips the load delay. The generation and the owner are checked when the task runs, not when it
// is posted.
void AdNetwork::deliver(std::weak_ptr<void> owner, Report report) {
    if (!report) return;
    const std::uint64_t gen = generation.load();
    Engine::post([gen, owner = std::move(owner), report = std::move(report)] {
        if (gen != generation.load()) return;
        auto alive = owner.lock();
        if (alive) report();
    });
}

void AdNetwork::watched(std::uint64_t showing) {
    State& s = state();
    // The timer may name a showing that is no longer up: if 3 was closed and 4 shown, a call for 3
    // earns nothing.
    if (s.onScreen && s.onScreen->id == showing) earn();
}

}  // namespace pk::ads
