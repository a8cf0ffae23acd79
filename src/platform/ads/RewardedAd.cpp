#include "platform/ads/RewardedAd.h"

#include "platform/ads/AdNetwork.h"
#include "platform/engine/Log.h"

namespace pk::ads {

RewardedAd::RewardedAd(std::string unitId) : unitId_(std::move(unitId)) {}

bool RewardedAd::usable(const char* what) {
    if (destroyed_) {
        Log::error(std::string("Ads: ") + what + " on a destroyed rewarded advert (" + unitId_ + ")");
        return false;
    }
    if (weak_from_this().expired()) {
        Log::error(std::string("Ads: ") + what + " on a rewarded advert not held by a shared pointer; it would never hear back");
        return false;
    }
    return true;
}

void RewardedAd::load(const AdRequest&) {
    if (!usable("load")) return;
    if (loading_) {
        AdNetwork::deliver(weak_from_this(), [this] {
            if (!destroyed_) OnAdFailedToLoad.raise(*this, {ErrorCode::InvalidRequest, "This advert is already loading."});
        });
        return;
    }
    loading_ = true;
    AdNetwork::load(Format::Rewarded, unitId_, weak_from_this(), [this](const std::optional<LoadAdError>& error) {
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

void RewardedAd::reportShowFailure(AdError error) {
    AdNetwork::deliver(weak_from_this(), [this, error = std::move(error)] {
        if (!destroyed_) OnAdFailedToShow.raise(*this, error);
    });
}

void RewardedAd::show() {
    if (!usable("show")) return;
    if (!loaded_) {
        reportShowFailure({ErrorCode::NotReady, "The advert is not loaded."});
        return;
    }
    // A handler may destroy the advert part-way, so each report checks again.
    auto opened = [this] {
        if (!destroyed_) OnAdOpening.raise(*this, {});
        if (!destroyed_) OnAdDidRecordImpression.raise(*this, {});
        if (!destroyed_) OnPaidEvent.raise(*this, kPaidValue);
    };
    auto earned = [this, reward = AdNetwork::reward()] {
        if (!destroyed_) OnUserEarnedReward.raise(*this, reward);
    };
    auto closed = [this] {
        if (!destroyed_) OnAdClosed.raise(*this, {});
    };
    if (auto error = AdNetwork::present({Format::Rewarded, weak_from_this(), opened, earned, closed})) {
        reportShowFailure(std::move(*error));
        return;
    }
    loaded_ = false;
}

void RewardedAd::destroy() {
    destroyed_ = true;
    loaded_ = false;
    loading_ = false;
    OnAdLoaded.clear();
    OnAdFailedToLoad.clear();
    OnAdOpening.clear();
    OnAdFailedToShow.clear();
    OnAdDidRecordImpression.clear();
    OnPaidEvent.clear();
    OnUserEarnedReward.clear();
    OnAdClosed.clear();
}

}  // namespace pk::ads
