#pragma once
#include <string>

#include "platform/ads/FullScreenAd.h"

namespace pk::ads {

// A full-screen advert that pays a reward once watched for the network's watch time.
// Reports when shown: opening, impression, paid value, the reward (if watched), closed.
class RewardedAd : public FullScreenAd<RewardedAd> {
public:
    // The paid value each showing reports.
    static inline const AdValue kPaidValue{"USD", 12000};

    explicit RewardedAd(std::string unitId);

    void show();
    void destroy();

    AdEvent<RewardedAd, EventArgs> OnAdDidRecordImpression;
    AdEvent<RewardedAd, AdValue> OnPaidEvent;
    AdEvent<RewardedAd, Reward> OnUserEarnedReward;
};

}  // namespace pk::ads
