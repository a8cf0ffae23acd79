/*
 * Keeps one app-open advert in hand and offers it when the game comes to the foreground. LoadAd
 * fills `ad`; the foreground notice reaches ShowAdIfAvailable, which attaches the report handlers
 * and shows it. A dismissal or a failure to present drops the used advert and calls LoadAd again,
 * so the cycle renews itself. Callbacks hold only weak pointers, so a late report finds nothing to
 * act on once the manager is gone.
 */
#include "services/AppOpenAdManager.h"

#include <cstdlib>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "services/AdsManager.h"

AppOpenAdManager& AppOpenAdManager::Instance() {
    if (!instance) {
        // The constructor is private, so std::make_shared could not call it. The object must be
        // owned by a shared_ptr before LoadAd or ShowAdIfAvailable runs, since weak_from_this
        // gives an empty pointer otherwise.
        instance.reset(new AppOpenAdManager());
        // It is not a scene object, so it hears the application's notices as a listener.
        std::weak_ptr<AppOpenAdManager> weak = instance;
        instance->pauseListener_ = pk::Application::addPauseListener([weak](bool paused) {
            if (auto self = weak.lock()) self->OnAppStateChanged(paused);
        });
        // The listener list is made on first use, after `instance`, so at exit it would go
        // first; letting the manager go before it keeps its destructor's removal safe.
        static const bool releasedAtExit = [] {
            // Exit handlers and static destructors run in reverse order of registration, so this
            // must be registered after addPauseListener has been called. The static guard
            // registers it once.
            std::atexit([] { instance.reset(); });
            return true;
        }();
        (void)releasedAtExit;
    }
    return *instance;
}

AppOpenAdManager::AppOpenAdManager() = default;

AppOpenAdManager::~AppOpenAdManager() {
    // Zero means no listener was registered; Instance() sets the id only after construction.
    if (pauseListener_) pk::Application::removePauseListener(pauseListener_);
}

void AppOpenAdManager::LoadAd() {
    ++loadRequests;
    std::weak_ptr<AppOpenAdManager> weak = weak_from_this();
    pk::ads::AppOpenAd::load(AD_UNIT_ID, pk::ads::Orientation::Portrait, pk::ads::AdRequest::Builder().build(),
                             [weak](std::shared_ptr<pk::ads::AppOpenAd> loaded, std::optional<pk::ads::AdError> error) {
                                 auto self = weak.lock();
                                 if (!self) return;
                                 if (error) {
                                     pk::Log::info("Failed to load the ad. (reason: " + error->message + ")");
                                     // A failed load leaves `ad` as it was and asks for no other;
                                     // the next request comes from a later LoadAd call.
                                     return;
                                 }
                                 self->ad = std::move(loaded);
                             });
}

void AppOpenAdManager::ShowAdIfAvailable() {
    // canShow: a show already asked for waits for its presented report; asking twice would
    // stack a second set of handlers on the same advert.
    if (!ad || isShowingAd || !ad->canShow()) return;
    std::weak_ptr<AppOpenAdManager> weak = weak_from_this();
    // Handlers are added to the advert itself, so each newly loaded one needs its own set.
    ad->OnAdDidDismissFullScreenContent.add([weak](auto&, auto&) {
        if (auto self = weak.lock()) self->HandleAdDidDismissFullScreenContent();
    });
    ad->OnAdFailedToPresentFullScreenContent.add([weak](auto&, const pk::ads::AdError& error) {
        if (auto self = weak.lock()) self->HandleAdFailedToPresentFullScreenContent(error.message);
    });
    ad->OnAdDidPresentFullScreenContent.add([weak](auto&, auto&) {
        if (auto self = weak.lock()) self->HandleAdDidPresentFullScreenContent();
    });
    ad->OnAdDidRecordImpression.add([weak](auto&, auto&) {
        if (auto self = weak.lock()) self->HandleAdDidRecordImpression();
    });
    ad->OnPaidEvent.add([weak](auto&, const pk::ads::AdValue& value) {
        if (auto self = weak.lock()) self->HandlePaidEvent(value.currencyCode, value.value);
    });
    // Shown last, so that every handler is in place before the first report can arrive.
    ad->show();
}

void AppOpenAdManager::ShowAppOpenAd() { ShowAdIfAvailable(); }

void AppOpenAdManager::HandleAdDidDismissFullScreenContent() {
    pk::Log::info("Closed app open ad");
    isShowingAd = false;
    ad = nullptr;
    // The new request follows the clearing of `ad`, so until it succeeds IsAdAvailable is false
    // and a foreground notice shows nothing.
    LoadAd();
}

void AppOpenAdManager::HandleAdFailedToPresentFullScreenContent(const std::string& message) {
    pk::Log::info("Failed to present the ad (reason: " + message + ")");
    ad = nullptr;
    LoadAd();
}

void AppOpenAdManager::HandleAdDidPresentFullScreenContent() {
    pk::Log::info("Displayed app open ad");
    // Set by the presented report, not by the call to show; canShow covers the time between the
    // two.
    isShowingAd = true;
}

void AppOpenAdManager::HandleAdDidRecordImpression() { pk::Log::info("Recorded ad impression"); }

void AppOpenAdManager::HandlePaidEvent(const std::string& currencyCode, std::int64_t value) {
    pk::Log::info("Received paid event. (currency: " + currencyCode + ", value: " + std::to_string(value));
}

void AppOpenAdManager::OnAppStateChanged(bool paused) {
    AdsManager* ads = AdsManager::Instance.get();
    // Without an AdsManager no advert is shown. A foreground notice with ReturnFromAd set skips
    // the show and clears the flag below, so it suppresses one return and not the next.
    if (!paused && ads && !ads->ReturnFromAd) {
        ShowAdIfAvailable();
        return;
    }
    if (ads) ads->ReturnFromAd = false;
}
