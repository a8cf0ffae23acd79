#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdLoader.h"
#include "platform/ads/AdTypes.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/NativeAd.h"
#include "platform/ads/RewardedAd.h"
#include "platform/engine/Engine.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"

// Loads and shows the game's adverts and pays out rewarded ones. One interstitial and one
// rewarded advert are kept loaded as far as the network allows, stepping through three unit
// ids on failures; a native advert feeds the main menu's panel. What an earned reward pays
// is decided by the flags the offering screen set just before showing it:
//   UIController.dailyreward (main menu only) -> 20 coins, daily panel closed
//   coinsReward (win screen)                  -> 10 coins added to the level's coins
//   neither                                   -> the player car is revived
// Kept across scene changes until the level flow's way back to the menu destroys it.
class AdsManager : public pk::Component {
    PK_COMPONENT(AdsManager)
public:
    static inline pk::Ref<AdsManager> Instance;

    bool reward = false;

private:
    std::shared_ptr<pk::ads::InterstitialAd> interstitial;

public:
    std::shared_ptr<pk::ads::RewardedAd> rewardedAd;
    std::vector<std::string> AndroidInterstitialAdsIds;
    bool coinsReward = false;
    int adDisplayCount = 0;

private:
    int adsToLoad = 0;

public:
    bool ReturnFromAd = false;
    std::vector<std::string> AndroidRewardAdsIds;

private:
    int rewardToLoad = 0;

public:
    std::vector<std::string> AndroidNativeAdsIds;

private:
    std::shared_ptr<pk::ads::NativeAd> nativeAd;

public:
    bool nativeAdLoaded = false;

private:
    pk::Ref<pk::SceneObject> adNativePanel;
    pk::Ref<pk::RawImage> adIcon;
    pk::Ref<pk::RawImage> adChoices;
    pk::Ref<pk::Text> adHeadline;
    pk::Ref<pk::Text> adBody;
    pk::Ref<pk::Text> adCallToAction;
    pk::Ref<pk::Text> adAdvertiser;

public:
    void awake() override;
    void start() override;
    void onDestroy() override;

    void ShowInterstitial();
    void ShowRewardAd();
    bool IsRewardedLoaded() const;
    void NativeAdLoaded();

    // Reports of the ads SDK, handled on the main thread.
    void HandleOnAdLoaded(pk::ads::InterstitialAd& sender, const pk::ads::EventArgs& args);
    void HandleOnAdFailedToLoad(pk::ads::InterstitialAd& sender, const pk::ads::LoadAdError& error);
    void HandleOnAdOpened(pk::ads::InterstitialAd& sender, const pk::ads::EventArgs& args);
    void HandleOnAdClosed(pk::ads::InterstitialAd& sender, const pk::ads::EventArgs& args);
    void HandleRewardedAdLoaded(pk::ads::RewardedAd& sender, const pk::ads::EventArgs& args);
    void HandleRewardedAdFailedToLoad(pk::ads::RewardedAd& sender, const pk::ads::LoadAdError& error);
    void HandleRewardedAdOpening(pk::ads::RewardedAd& sender, const pk::ads::EventArgs& args);
    void HandleRewardedAdFailedToShow(pk::ads::RewardedAd& sender, const pk::ads::AdError& error);
    void HandleRewardedAdClosed(pk::ads::RewardedAd& sender, const pk::ads::EventArgs& args);
    void HandleUserEarnedReward(pk::ads::RewardedAd& sender, const pk::ads::Reward& args);
    void HandleNativeAdLoaded(pk::ads::AdLoader& sender, const pk::ads::NativeAdEventArgs& args);
    void HandleNativeAdFailedToLoad(pk::ads::AdLoader& sender, const pk::ads::LoadAdError& error);

    bool IsInterstitialLoaded() const;
    const std::shared_ptr<pk::ads::NativeAd>& currentNativeAd() const { return nativeAd; }

    static void reflect(pk::Reflector<AdsManager>& r);

private:
    void RequestInterstitial();
    void RequestReward();
    void RequestNativeAd();
    // The ads manager outlives every scene; this is its part of each load.
    void sceneLoaded();
    // With a main menu present: a native advert asked for if none is loaded, and its panel taken.
    void serveMenu();
    void copyNativePanel();

    // A shown advert is kept until its closed report, even when a newer request has taken
    // its field meanwhile, so that report (and a reward) still arrives.
    std::shared_ptr<pk::ads::InterstitialAd> shownInterstitial_;
    std::shared_ptr<pk::ads::RewardedAd> shownRewarded_;
    std::shared_ptr<pk::ads::AdLoader> adLoader_;
    int sceneLoadedListener_ = 0;
};
