#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/AdEvent.h"
#include "platform/ads/AdTypes.h"

namespace pk::ads {

// The advert shown when the game comes back from the background. It exists only once
// loaded: load() hands over either the advert or an error. Shown at most once.
// Reports when shown: presented, impression, paid value, then dismissed.
class AppOpenAd : public std::enable_shared_from_this<AppOpenAd> {
public:
    using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd> ad, std::optional<AdError> error)>;
    static inline const AdValue kPaidValue{"USD", 4000};

    // `done` runs on the main thread, inside a frame.
    static void load(const std::string& unitId, Orientation orientation, const AdRequest& request, LoadCallback done);

    AppOpenAd(std::string unitId, Orientation orientation);
    AppOpenAd(const AppOpenAd&) = delete;
    AppOpenAd& operator=(const AppOpenAd&) = delete;

    const std::string& unitId() const { return unitId_; }
    Orientation orientation() const { return orientation_; }
    bool canShow() const { return !shown_ && !destroyed_; }
    void show();
    void destroy();

    AdEvent<AppOpenAd, EventArgs> OnAdDidDismissFullScreenContent;
    AdEvent<AppOpenAd, AdError> OnAdFailedToPresentFullScreenContent;
    AdEvent<AppOpenAd, EventArgs> OnAdDidPresentFullScreenContent;
    AdEvent<AppOpenAd, EventArgs> OnAdDidRecordImpression;
    AdEvent<AppOpenAd, AdValue> OnPaidEvent;

private:
    void reportShowFailure(AdError error);

    std::string unitId_;
    Orientation orientation_;
    bool shown_ = false;
    bool destroyed_ = false;
};

}  // namespace pk::ads
