#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/AdTypes.h"
#include "platform/engine/Template.h"

namespace pk::ads {

// The local advert network behind the advert classes, and the switches a test or the
// automation driver uses to steer it. Call it from the main thread only; its worker thread
// does nothing but wait out the load delay and post reports to the engine's main-thread queue.
//
// How a load is decided (at the moment load() is called, in this order):
//   1. an outcome queued with setNext for that format (each queued outcome serves one request);
//   2. the unit id's rule (setUnitRule);
//   3. the fill rate: one draw of the seeded generator per request that reaches this step.
// The report then arrives after the load delay, or at once when synchronous; either way it
// goes through pk::Engine::post, so handlers run only inside an engine frame, never inside
// load() or show(). That keeps a handler that asks for a new advert on failure (as the game
// does for native adverts) from recursing. Reports posted while no engine is running wait in
// the queue for the next engine's frame; reset() makes every report still under way harmless.
//
// A full-screen advert on screen is the root scene object "AdOverlay" (kept across scene
// changes) with a Text naming the format and a close button "AdOverlay/Close". Its reports,
// in order: opening, then impression and paid value (rewarded and app-open), then the reward
// (rewarded, once watched or on earn()), then closed. The network sends no application
// pause notices of its own.
class AdNetwork {
public:
    enum class Outcome { Fill, Fail };

    struct Request {
        Format format;
        std::string unitId;
    };

    static constexpr std::chrono::milliseconds kDefaultLoadDelay{50};
    static constexpr double kDefaultWatchSeconds = 5.0;
    static constexpr std::uint64_t kDefaultSeed = 20240611;

    // Queues the outcome of the next request of `format` that has no outcome queued yet.
    // An empty message means the failure message below.
    static void setNext(Format format, Outcome outcome, std::string message = {});
    // Share of requests filled, 0..1 (1 at start). Values outside are clamped and logged.
    static void setFillRate(double rate);
    static void setSeed(std::uint64_t seed);
    // The message of failures that have no message of their own ("No fill." at start).
    static void setFailureMessage(std::string message);
    static void setUnitRule(const std::string& unitId, Outcome outcome, std::string message = {});
    static void clearUnitRule(const std::string& unitId);
    // Synchronous: no load delay, the report is posted at once and handled at the next frame.
    static void setSynchronous(bool synchronous);
    static void setLoadDelay(std::chrono::milliseconds delay);
    // Unscaled seconds a rewarded advert must be on screen to earn its reward.
    static void setWatchTime(double seconds);
    // The full-screen overlay's look, built into each overlay before its text and close
    // control are wired (kept across reset(): it is the game's, not a test's).
    static void setOverlayLook(Template look);
    static void setReward(Reward reward);  // {"coins", 10} at start
    static Reward reward();
    static void setNativeAssets(NativeAssets assets);
    static const NativeAssets& nativeAssets();

    // The rewarded advert on screen earns its reward now (at most once per showing).
    // False when no rewarded advert is on screen or it has already earned.
    static bool earn();
    // Closes the full-screen advert on screen; false when there is none.
    static bool close();
    // The next show() of any full-screen advert fails with this message.
    static void failShow(std::string message = "The advert could not be shown.");
    static std::optional<Format> showing();
    // The root of the full-screen advert on screen ("AdOverlay"), or nullptr.
    static SceneObject* overlay();
    // The latest kKeptRequests loads asked for since the last reset, in order.
    static constexpr std::size_t kKeptRequests = 4096;
    static std::vector<Request> requests();
    // Blocks until the worker has posted every report under way (they are handled at the
    // next frame). Returns at once when synchronous.
    static void waitForLoads();
    // Back to the start settings; drops queued outcomes, rules, the request list and the
    // advert on screen (its overlay is removed without a closed report).
    static void reset();

    // --- used by the advert classes ---------------------------------------------------------
    using Report = std::function<void()>;
    using LoadDone = std::function<void(const std::optional<LoadAdError>& error)>;
    struct Screen {
        Format format;
        std::weak_ptr<void> owner;
        Report opened;  // opening, impression, paid: posted at once
        Report earned;  // rewarded only
        Report closed;
    };

    // Decides the load now and runs `done` on the main thread later, unless the owner has
    // gone or the network was reset meanwhile.
    static void load(Format format, const std::string& unitId, std::weak_ptr<void> owner, LoadDone done);
    // Like load() for a report that has no advert object to check (initialisation, the
    // app-open load callback).
    static void loadUnowned(Format format, const std::string& unitId, LoadDone done);
    static void initialize(Report done);
    // Puts the advert on screen, or says why it cannot.
    static std::optional<AdError> present(Screen screen);
    // Posts `report` to the main thread; dropped if the owner has gone or after a reset.
    static void deliver(std::weak_ptr<void> owner, Report report);

    // The overlay's timer says the advert on screen has been watched for its watch time.
    static void watched(std::uint64_t showing);
};

}  // namespace pk::ads
