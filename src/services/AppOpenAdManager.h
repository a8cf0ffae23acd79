#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ads/AppOpenAd.h"

// Holds one app-open advert and shows it when the player brings the game back from the
// background, unless that return is the end of one of the game's own full-screen adverts
// (AdsManager.ReturnFromAd). The shared manager is not a scene object: it hears the
// background and foreground notices as an application pause listener.
class AppOpenAdManager : public std::enable_shared_from_this<AppOpenAdManager> {
public:
    static constexpr const char* AD_UNIT_ID = "ca-app-pub-0000000000000000/4000000001";
    static inline std::shared_ptr<AppOpenAdManager> instance;

    std::shared_ptr<pk::ads::AppOpenAd> ad;
    bool isShowingAd = false;
    // App-open requests made by this manager (the sound player's request at creation shows here).
    int loadRequests = 0;

    static AppOpenAdManager& Instance();

    bool IsAdAvailable() const { return ad != nullptr; }
    void LoadAd();
    void ShowAdIfAvailable();
    void ShowAppOpenAd();

    void HandleAdDidDismissFullScreenContent();
    void HandleAdFailedToPresentFullScreenContent(const std::string& message);
    void HandleAdDidPresentFullScreenContent();
    void HandleAdDidRecordImpression();
    void HandlePaidEvent(const std::string& currencyCode, std::int64_t value);

    // The background (true) or foreground (false) notice.
    void OnAppStateChanged(bool paused);

    AppOpenAdManager(const AppOpenAdManager&) = delete;
    AppOpenAdManager& operator=(const AppOpenAdManager&) = delete;
    ~AppOpenAdManager();

private:
    AppOpenAdManager();
    int pauseListener_ = 0;
};
