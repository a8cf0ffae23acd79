#include "platform/ads/InterstitialAd.h"

#include "platform/ads/AdNetwork.h"
#include "platform/engine/Log.h"

namespace pk::ads {

InterstitialAd::InterstitialAd(std::string unitId) : unitId_(std::move(unitId)) {}

bool InterstitialAd::usable(const char* what) {
    if (destroyed_) {
        Log::error(std::string("Ads: ") + what + " on a destroyed interstitial advert (" + unitId_ + ")");
        return false;
    }
    if (weak_from_this().expired()) {
        Log::error(std::string("Ads: ") + what + " on an interstitial advert not held by a shared pointer; it would never hear back");
        return false;
    }
    return true;
}

void InterstitialAd::load(const AdRequest&) {
    if (!usable("load")) return;
    if (loading_) {
        AdNetwork::deliver(weak_from_this(), [this] {
            if (!destroyed_) OnAdFailedToLoad.raise(*this, {ErrorCode::InvalidRequest, "This advert is already loading."});
        });
        return;
    }
    loading_ = true;
    AdNetwork::load(Format::Interstitial, unitId_, weak_from_this(), [this](const std::optional<LoadAdError>& error) {
        if (destroyed_) return;
        loading_ = false;
        if (error) {
            OnAdFailedToLoad.raise(*this, *error);
        } else {
            loaded_ = true;
            OnAdLoaded.raise(*this, {});
        }
    });
}

void InterstitialAd::reportShowFailure(AdError error) {
    AdNetwork::deliver(weak_from_this(), [this, error = std::move(error)] {
        if (!destroyed_) OnAdFailedToShow.raise(*this, error);
    });
}

void InterstitialAd::show() {
    if (!usable("show")) return;
    if (!loaded_) {
        reportShowFailure({ErrorCode::NotReady, "The advert is not loaded."});
        return;
    }
    AdNetwork::Screen screen{Format::Interstitial, weak_from_this(),
                             [this] {
                                 if (!destroyed_) OnAdOpening.raise(*this, {});
                             },
                             nullptr,
                             [this] {
                                 if (!destroyed_) OnAdClosed.raise(*this, {});
                             }};
    if (auto error = AdNetwork::present(std::move(screen))) {
        reportShowFailure(std::move(*error));
        return;
    }
    loaded_ = false;
}

void InterstitialAd::destroy() {
    destroyed_ = true;
    loaded_ = false;
    loading_ = false;
    OnAdLoaded.clear();
    OnAdFailedToLoad.clear();
    OnAdOpening.clear();
    OnAdClosed.clear();
    OnAdFailedToShow.clear();
}

}  // namespace pk::ads
