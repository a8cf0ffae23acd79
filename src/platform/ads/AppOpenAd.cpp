/*
 * Loads an app-open advert and carries it through its one showing. The object is created when a
 * successful load reports back, and handed to the completion. Showing passes closures to the
 * network, which runs them later while holding the advert alive; each tests the destroyed flag
 * before raising an event.
 */
#include "platform/ads/AppOpenAd.h"

#include "platform/ads/AdNetwork.h"
#include "platform/engine/Log.h"

namespace pk::ads {

void AppOpenAd::load(const std::string& unitId, Orientation orientation, const AdRequest&, LoadCallback done) {
    // Without a completion the loaded advert would have no receiver, so the network never sees the
    // request.
    if (!done) {
        Log::error("Ads: app-open advert requested without a completion; not requested");
        return;
    }
    AdNetwork::loadUnowned(Format::AppOpen, unitId,
                           [unitId, orientation, done = std::move(done)](const std::optional<LoadAdError>& error) {
                               if (error)
                                   done(nullptr, AdError{error->code, error->message});
                               else
                                   done(std::make_shared<AppOpenAd>(unitId, orientation), std::nullopt);
                           });
}

AppOpenAd::AppOpenAd(std::string unitId, Orientation orientation) : unitId_(std::move(unitId)), orientation_(orientation) {}

void AppOpenAd::reportShowFailure(AdError error) {
    AdNetwork::deliver(weak_from_this(), [this, error = std::move(error)] {
        if (!destroyed_) OnAdFailedToPresentFullScreenContent.raise(*this, error);
    });
}

void AppOpenAd::show() {
    // Reports travel through a weak reference, which would already be dead here.
    if (weak_from_this().expired()) {
        Log::error("Ads: show on an app-open advert not held by a shared pointer; it would never hear back");
        return;
    }
    if (destroyed_) {
        Log::error("Ads: show on a destroyed app-open advert (" + unitId_ + ")");
        return;
    }
    if (shown_) {
        reportShowFailure({ErrorCode::NotReady, "The advert has already been shown."});
        return;
    }
    auto presented = [this] {
        // Tested again before each event, because a handler may call destroy() and the remaining
        // events must then stay silent.
        if (!destroyed_) OnAdDidPresentFullScreenContent.raise(*this, {});
        if (!destroyed_) OnAdDidRecordImpression.raise(*this, {});
        if (!destroyed_) OnPaidEvent.raise(*this, kPaidValue);
    };
    auto dismissed = [this] {
        if (!destroyed_) OnAdDidDismissFullScreenContent.raise(*this, {});
    };
    if (auto error = AdNetwork::present({Format::AppOpen, weak_from_this(), presented, nullptr, dismissed})) {
        reportShowFailure(std::move(*error));
        return;
    }
    // Set only after the network accepts, so a refused advert can be shown later.
    shown_ = true;
}

void AppOpenAd::destroy() {
    // Silences reports already queued, which may still arrive while someone holds the advert.
    destroyed_ = true;
    OnAdDidDismissFullScreenContent.clear();
    OnAdFailedToPresentFullScreenContent.clear();
    OnAdDidPresentFullScreenContent.clear();
    OnAdDidRecordImpression.clear();
    OnPaidEvent.clear();
}

}  // namespace pk::ads
