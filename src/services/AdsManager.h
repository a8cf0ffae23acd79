#pragma once
#include "platform/engine/Engine.h"

// Loads and shows the game's adverts. For now it holds the state other screens read (the
// interstitial count and the return-from-advert flag); the advert network comes later.
class AdsManager : public pk::Component {
    PK_COMPONENT(AdsManager)
public:
    static inline pk::Ref<AdsManager> Instance;

    bool reward = false;
    bool coinsReward = false;
    int adDisplayCount = 0;
    bool ReturnFromAd = false;
    bool nativeAdLoaded = false;

    void awake() override;
    void start() override;

    static void reflect(pk::Reflector<AdsManager>& r);
};
