#pragma once
#include <memory>
#include <string>

#include "platform/ads/AdEvent.h"
#include "platform/ads/AdTypes.h"

namespace pk::ads {

// A full-screen advert that pays a reward once watched for the network's watch time.
// Reports when shown: opening, impression, paid value, the reward (if watched), closed.
// Hold it in a std::shared_ptr; main thread only; shown at most once per load.
class RewardedAd : public std::enable_shared_from_this<RewardedAd> {
public:
    // The paid value each showing reports.
    static inline const AdValue kPaidValue{"USD", 12000};

    explicit RewardedAd(std::string unitId);
    RewardedAd(const RewardedAd&) = delete;
    RewardedAd& operator=(const RewardedAd&) = delete;

    const std::string& unitId() const { return unitId_; }
    void load(const AdRequest& request = {});
    bool isLoaded() const { return loaded_; }
    bool isLoading() const { return loading_; }
    void show();
    void destroy();
    bool destroyed() const { return destroyed_; }

    AdEvent<RewardedAd, EventArgs> OnAdLoaded;
    AdEvent<RewardedAd, LoadAdError> OnAdFailedToLoad;
    AdEvent<RewardedAd, EventArgs> OnAdOpening;
    AdEvent<RewardedAd, AdError> OnAdFailedToShow;
    AdEvent<RewardedAd, EventArgs> OnAdDidRecordImpression;
    AdEvent<RewardedAd, AdValue> OnPaidEvent;
    AdEvent<RewardedAd, Reward> OnUserEarnedReward;
    AdEvent<RewardedAd, EventArgs> OnAdClosed;

private:
    bool usable(const char* what);
    void reportShowFailure(AdError error);

    std::string unitId_;
    bool loaded_ = false;
    bool loading_ = false;
    bool destroyed_ = false;
};

}  // namespace pk::ads
