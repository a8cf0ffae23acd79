/*
 * Shows a rewarded advert by handing the full-screen base two callbacks, one for the opening
 * reports and one for the earned reward.
 */
#include "platform/ads/RewardedAd.h"

namespace pk::ads {

RewardedAd::RewardedAd(std::string unitId) : FullScreenAd(std::move(unitId), Format::Rewarded, "rewarded") {}

// The reward is copied when show() is called, so a later change to it does not affect this
// showing.
void RewardedAd::show() {
    // A handler may destroy the advert part-way, so each report checks again.
    present(
        [this] {
            if (!destroyed_) OnAdOpening.raise(*this, {});
            if (!destroyed_) OnAdDidRecordImpression.raise(*this, {});
            if (!destroyed_) OnPaidEvent.raise(*this, kPaidValue);
        },
        [this, reward = AdNetwork::reward()] {
            if (!destroyed_) OnUserEarnedReward.raise(*this, reward);
        });
}

void RewardedAd::destroy() {
    destroyShared();
    OnAdDidRecordImpression.clear();
    OnPaidEvent.clear();
    OnUserEarnedReward.clear();
}

}  // namespace pk::ads
