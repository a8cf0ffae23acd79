#pragma once
#include <memory>

// Holds the app-open advert. Until the advert network is wired in, loading only counts the
// requests, so the sound player's request at creation can be seen.
class AppOpenAdManager {
public:
    static AppOpenAdManager& Instance();

    bool IsAdAvailable() const { return false; }
    void LoadAd();

    bool isShowingAd = false;
    int loadRequests = 0;

private:
    AppOpenAdManager() = default;
};
