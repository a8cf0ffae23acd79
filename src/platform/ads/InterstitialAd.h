#pragma once
#include <memory>
#include <string>

#include "platform/ads/AdEvent.h"
#include "platform/ads/AdTypes.h"

namespace pk::ads {

// A full-screen advert between screens. Hold it in a std::shared_ptr: reports reach it
// through a weak reference, so one that arrives after the advert has gone is dropped.
// Main thread only. A loaded advert is shown at most once; load it again for another.
class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
public:
    explicit InterstitialAd(std::string unitId);
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    const std::string& unitId() const { return unitId_; }
    void load(const AdRequest& request = {});
    bool isLoaded() const { return loaded_; }
    bool isLoading() const { return loading_; }
    void show();
    // No report reaches this advert afterwards; its handlers are dropped.
    void destroy();
    bool destroyed() const { return destroyed_; }

    AdEvent<InterstitialAd, EventArgs> OnAdLoaded;
    AdEvent<InterstitialAd, LoadAdError> OnAdFailedToLoad;
    AdEvent<InterstitialAd, EventArgs> OnAdOpening;
    AdEvent<InterstitialAd, EventArgs> OnAdClosed;
    AdEvent<InterstitialAd, AdError> OnAdFailedToShow;

private:
    bool usable(const char* what);
    void reportShowFailure(AdError error);

    std::string unitId_;
    bool loaded_ = false;
    bool loading_ = false;
    bool destroyed_ = false;
};

}  // namespace pk::ads
