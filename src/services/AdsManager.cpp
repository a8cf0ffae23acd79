#include "services/AdsManager.h"

void AdsManager::awake() {
    Instance = this;
    ReturnFromAd = false;
}

void AdsManager::start() {
    nativeAdLoaded = false;
    pk::keep(object());
    adDisplayCount = 5;
    coinsReward = false;
}

void AdsManager::reflect(pk::Reflector<AdsManager>& r) {
    r.field("reward", &AdsManager::reward)
        .field("coinsReward", &AdsManager::coinsReward)
        .field("adDisplayCount", &AdsManager::adDisplayCount)
        .field("ReturnFromAd", &AdsManager::ReturnFromAd)
        .field("nativeAdLoaded", &AdsManager::nativeAdLoaded);
}
