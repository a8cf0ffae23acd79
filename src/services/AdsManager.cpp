/*
 * Keeps an interstitial, a rewarded and a native advert on request, shows them when asked and pays
 * out what a rewarded one earned. The first start makes the opening requests and then listens for
 * scene loads, which replace whatever is not loaded and copy the menu's panel widgets again.
 * adsToLoad and rewardToLoad are the positions in the unit id lists, moved on by load failures.
 * For a rewarded advert, the earned event sets reward and the closed event reads it to decide
 * whether the lose screen's options come back. Advert callbacks hold a pk::Ref to the manager and
 * test it first, since an event may arrive after the manager is gone.
 */
#include "services/AdsManager.h"


#include "core/AudioManager.h"
#include "core/Coins.h"
#include "core/DataManager.h"
#include "frontend/UIController.h"
#include "level/CarController.h"
#include "level/UiManager.h"
#include "platform/ads/MobileAds.h"
#include "platform/analytics/Analytics.h"
#include "platform/engine/Log.h"
#include "platform/engine/NumberText.h"
#include "platform/engine/Names.h"
#include "platform/engine/Settings.h"

namespace {

// The shortest text that reads back as the same double: 10 -> "10", 2.5 -> "2.5".
std::string decimalText(double value) { return pk::shortestText(value); }

int activeBuildIndex() { return pk::Engine::current().activeSceneIndex(); }

// Sends an advert event through DataManager along with the active scene's build index. Without a
// DataManager the report is dropped after a log line, so the callers need no check of their own.
void report(const std::string& content) {
    if (!DataManager::Instance) {
        pk::Log::info("AdsManager: no progress store to report \"" + content + "\" through");
        return;
    }
    DataManager::Instance->SendAnalyticsReport(content, activeBuildIndex(), pk::analytics::kEventAdImpression);
}

// Writes the new total to the settings first and calls updateVariables second, so anything that
// reads the setting during that call finds the new amount. The coins are stored even when no
// DataManager is live.
void addCoins(int amount) {
    auto& store = pk::settings();
    store.setInt("Coins", coinsPlus(store.getInt("Coins"), amount));
    if (DataManager::Instance) DataManager::Instance->updateVariables();
}

// The unit id at `index`, or nullptr (with a log line) when the scene data has too few.
const std::string* unitIdAt(const std::vector<std::string>& ids, int index, const char* format) {
    // The result points into the caller's list, so it holds only until that list changes. With
    // three ids, indices 0 to 2 are found and 3 gives nullptr, which the request methods take as a
    // reason to stop.
    if (index >= 0 && static_cast<std::size_t>(index) < ids.size()) return &ids[static_cast<std::size_t>(index)];
    pk::Log::error(std::string("AdsManager: no ") + format + " advert unit id at index " + std::to_string(index) + " (" +
                   std::to_string(ids.size()) + " given); nothing requested");
    return nullptr;
}

}  // namespace

// --- life ------------------------------------------------------------------------------------

void AdsManager::awake() {
    // Set at creation, not in start, so other components can already find the manager by the time
    // their own start runs.
    Instance = this;
    ReturnFromAd = false;
}

void AdsManager::start() {
    nativeAdLoaded = false;
    // Keeps the object across scene changes, which is why widget references taken from one menu
    // have to be renewed for the next.
    pk::keep(object());
    adDisplayCount = 5;
    coinsReward = false;
    // Both indices must be zero before the requests below, which use them to choose a unit id.
    adsToLoad = 0;
    rewardToLoad = 0;

    pk::ads::MobileAds::initialize([](const pk::ads::InitializationStatus&) {});

    RequestInterstitial();
    RequestReward();

    serveMenu();

    // Registered here rather than at creation: the load that made this object has already
    // been served by the requests above.
    pk::Ref<AdsManager> self(this);
    sceneLoadedListener_ = pk::Engine::current().onSceneLoaded([self](pk::Scene&) {
        if (self) self->sceneLoaded();
    });
}

void AdsManager::onDestroy() {
    // An id of 0 means start never registered a listener. The engine is asked for with
    // currentOrNull because it may already be gone when objects are destroyed at shutdown.
    if (sceneLoadedListener_)
        if (auto* engine = pk::Engine::currentOrNull()) engine->removeSceneLoaded(sceneLoadedListener_);
    sceneLoadedListener_ = 0;
}

// Runs on every scene load after start. An advert that is still loading counts as not loaded here,
// so it too is replaced by a new request, beginning again at the first unit id. An advert that is
// ready is left for the new scene to show.
void AdsManager::sceneLoaded() {
    serveMenu();
    if (!IsInterstitialLoaded()) {
        adsToLoad = 0;
        RequestInterstitial();
    }
    if (!IsRewardedLoaded()) {
        rewardToLoad = 0;
        RequestReward();
    }
    if (AudioManager::Instance) AudioManager::Instance->applyVehicleSoundLevel();
}

// Does nothing outside the menu. An advert that has arrived but has not yet been put on the panel
// is kept, as nativeAdLoaded stays true until NativeAdLoaded uses it; otherwise a new one is
// requested.
void AdsManager::serveMenu() {
    if (!UIController::Instance) return;
    if (!nativeAdLoaded) RequestNativeAd();
    copyNativePanel();
}

// Reads the menu without a test, so the caller must have checked UIController::Instance, as
// serveMenu does. It runs for each menu load because the new menu has widgets of its own.
void AdsManager::copyNativePanel() {
    const UIController& menu = *UIController::Instance;
    adNativePanel = menu.adNativePanel;
    adIcon = menu.adIcon;
    adChoices = menu.adChoices;
    adHeadline = menu.adHeadline;
    adBody = menu.adBody;
    adCallToAction = menu.adCallToAction;
    adAdvertiser = menu.adAdvertiser;
}

// --- interstitial ----------------------------------------------------------------------------

void AdsManager::RequestInterstitial() {
    // The index is whatever the failure handler or the last reset left, so a retry asks for a
    // different unit id than the attempt before.
    const std::string* id = unitIdAt(AndroidInterstitialAdsIds, adsToLoad, "interstitial");
    if (!id) return;
    interstitial = std::make_shared<pk::ads::InterstitialAd>(*id);
    pk::Ref<AdsManager> self(this);
    interstitial->OnAdLoaded.add([self](auto& s, auto& a) {
        if (self) self->HandleOnAdLoaded(s, a);
    });
    interstitial->OnAdFailedToLoad.add([self](auto& s, auto& a) {
        if (self) self->HandleOnAdFailedToLoad(s, a);
    });
    interstitial->OnAdOpening.add([self](auto& s, auto& a) {
        if (self) self->HandleOnAdOpened(s, a);
    });
    interstitial->OnAdClosed.add([self](auto& s, auto& a) {
        if (self) self->HandleOnAdClosed(s, a);
    });
    // Loading comes after all handlers are added, so an event raised early in the load is not
    // missed.
    interstitial->load(pk::ads::AdRequest::Builder().build());
}

void AdsManager::HandleOnAdLoaded(pk::ads::InterstitialAd&, const pk::ads::EventArgs&) {
    pk::Log::info("HandleAdLoaded event received");
}

void AdsManager::HandleOnAdFailedToLoad(pk::ads::InterstitialAd&, const pk::ads::LoadAdError& error) {
    pk::Log::info("HandleFailedToReceiveAd event received with message: " + error.message);
    // Allows two retries: a failure at index 0 moves to 1, a failure at 1 moves to 2, and a
    // failure at 2 stops. After that, nothing is requested until a scene load sets the index back
    // to 0. A shorter list ends sooner, as unitIdAt then finds no id.
    if (adsToLoad <= 1) {
        pk::Log::info(std::to_string(adsToLoad));
        ++adsToLoad;
        RequestInterstitial();
    }
}

// Without a loaded advert the call is silently ignored, so callers may use it freely. Showing one
// puts the index back to 0, so the request made on closing begins with the first unit id.
void AdsManager::ShowInterstitial() {
    if (IsInterstitialLoaded()) {
        interstitial->show();
        shownInterstitial_ = interstitial;
        adsToLoad = 0;
    }
}

bool AdsManager::IsInterstitialLoaded() const { return interstitial && interstitial->isLoaded(); }

void AdsManager::HandleOnAdOpened(pk::ads::InterstitialAd&, const pk::ads::EventArgs&) {
    pk::Log::info("HandleAdOpened event received");
}

void AdsManager::HandleOnAdClosed(pk::ads::InterstitialAd& sender, const pk::ads::EventArgs&) {
    pk::Log::info("HandleAdClosed event received");
    RequestInterstitial();
    ReturnFromAd = true;
    // Released last, because RequestInterstitial has just replaced the other reference to this
    // advert. The address test leaves the reference alone when the event comes from a different
    // advert.
    if (shownInterstitial_.get() == &sender) shownInterstitial_.reset();
}

// --- rewarded --------------------------------------------------------------------------------

void AdsManager::RequestReward() {
    const std::string* id = unitIdAt(AndroidRewardAdsIds, rewardToLoad, "rewarded");
    if (!id) return;
    rewardedAd = std::make_shared<pk::ads::RewardedAd>(*id);
    pk::Ref<AdsManager> self(this);
    rewardedAd->OnAdLoaded.add([self](auto& s, auto& a) {
        if (self) self->HandleRewardedAdLoaded(s, a);
    });
    rewardedAd->OnAdFailedToLoad.add([self](auto& s, auto& a) {
        if (self) self->HandleRewardedAdFailedToLoad(s, a);
    });
    rewardedAd->OnAdOpening.add([self](auto& s, auto& a) {
        if (self) self->HandleRewardedAdOpening(s, a);
    });
    rewardedAd->OnAdFailedToShow.add([self](auto& s, auto& a) {
        if (self) self->HandleRewardedAdFailedToShow(s, a);
    });
    rewardedAd->OnUserEarnedReward.add([self](auto& s, auto& a) {
        if (self) self->HandleUserEarnedReward(s, a);
    });
    rewardedAd->OnAdClosed.add([self](auto& s, auto& a) {
        if (self) self->HandleRewardedAdClosed(s, a);
    });
    rewardedAd->load(pk::ads::AdRequest::Builder().build());
}

bool AdsManager::IsRewardedLoaded() const { return rewardedAd && rewardedAd->isLoaded(); }

void AdsManager::HandleRewardedAdLoaded(pk::ads::RewardedAd&, const pk::ads::EventArgs&) {
    pk::Log::info("HandleRewardedAdLoaded event received");
}

void AdsManager::HandleRewardedAdFailedToLoad(pk::ads::RewardedAd&, const pk::ads::LoadAdError& error) {
    pk::Log::info("HandleRewardedAdFailedToLoad event received with message: " + error.message);
    // The same limit as for interstitials: indices 0, 1 and 2 are tried, then it waits for a reset
    // by a scene load or by a rewarded advert closing.
    if (rewardToLoad <= 1) {
        pk::Log::info(std::to_string(rewardToLoad));
        ++rewardToLoad;
        RequestReward();
    }
}

void AdsManager::HandleRewardedAdOpening(pk::ads::RewardedAd&, const pk::ads::EventArgs&) {
    pk::Log::info("HandleRewardedAdOpening event received");
}

void AdsManager::HandleRewardedAdFailedToShow(pk::ads::RewardedAd& sender, const pk::ads::AdError& error) {
    pk::Log::info("HandleRewardedAdFailedToShow event received with message: " + error.message);
    // Only the reference to the shown advert is dropped; no new request is made here, so the next
    // one comes with a later scene load.
    if (shownRewarded_.get() == &sender) shownRewarded_.reset();
}

void AdsManager::ShowRewardAd() {
    if (!IsRewardedLoaded()) return;
    // coinsReward has to be set before this call, as it selects the name reported here and, once
    // the reward is earned, the payout too.
    report(coinsReward ? "ShowCoinAd" : "ShowRewAd");
    // Taken before show, so the failed and closed handlers find the reference in place even if
    // they run during the call.
    shownRewarded_ = rewardedAd;
    rewardedAd->show();
}

// Pays for exactly one purpose, tested in this order: the menu's daily reward, then doubled coins,
// then a revive. The amount and type sent by the advert are only logged; the coins paid are the
// fixed 20 or 10 below.
void AdsManager::HandleUserEarnedReward(pk::ads::RewardedAd&, const pk::ads::Reward& earned) {
    pk::Log::info("HandleRewardedAdRewarded event received for " + decimalText(earned.amount) + " " + earned.type);
    // Set ahead of the branches, so it holds for all three payouts when HandleRewardedAdClosed
    // looks at it.
    reward = true;

    if (UIController::Instance && UIController::Instance->dailyreward) {
        UIController& menu = *UIController::Instance;
        addCoins(20);
        if (menu.DailyRewardPannel) menu.DailyRewardPannel->setActive(false);
        if (AudioManager::Instance) AudioManager::Instance->PlayAudio(AudioManager::Instance->Win);
        if (menu.HeaderAnim) menu.HeaderAnim->setTrigger("rewarded");
        // Leaves before coinsReward is looked at, so a daily reward never also pays the coin bonus
        // or revives a car.
        return;
    }
    if (coinsReward) {
        addCoins(10);
        // The 10 coins are already in the stored total; adding them here as well keeps the running
        // level's own count in step.
        if (UiManager::Instance)
            UiManager::Instance->coinsEarned += 10;
        else
            pk::Log::info("AdsManager: no level flow to add the doubled coins to");
        // Cleared once paid, so the next rewarded advert revives the player unless the flag is set
        // again.
        coinsReward = false;
        report("CoinDoubled");
        return;
    }
    if (CarController::Instance)
        CarController::Instance->Revive();
    else
        pk::Log::info("AdsManager: no player car to revive");
    report("UserRevived");
}

void AdsManager::HandleRewardedAdClosed(pk::ads::RewardedAd& sender, const pk::ads::EventArgs&) {
    ReturnFromAd = true;
    pk::Log::info("HandleRewardedAdClosed event received");
    if (shownRewarded_.get() == &sender) shownRewarded_.reset();

    // Starts over at the first unit id and requests the next advert before any of the early
    // returns, so one is on its way whatever scene this is.
    rewardToLoad = 0;
    RequestReward();

    // What follows concerns only the level's result screens, which the menu does not have.
    if (pk::contains(pk::Engine::current().activeSceneName(), "MainMenu")) return;

    if (!UiManager::Instance) {
        pk::Log::info("AdsManager: a rewarded advert closed in a scene without a level flow");
        return;
    }
    UiManager& level = *UiManager::Instance;
    const bool winShown = level.winScreen && level.winScreen->activeSelf();
    // Closed without earning and with no win on screen: the player was not revived, so the lose
    // screen's options are switched on to give a way onward.
    if (!reward && !winShown) {
        pk::SceneObject* lose = level.loseScreen.get();
        // The count must be greater than the index, since child n exists only when there are at
        // least n + 1 children.
        if (lose && lose->childCount() > UiManager::kResultOptions)
            lose->child(UiManager::kResultOptions).setActive(true);
        else
            pk::Log::error("AdsManager: the lose screen has no result options to show");
    } else if (!winShown) {
        // The reward was earned and no win is showing, so the flag is used up here; a later advert
        // closed early then brings the options back.
        reward = false;
    }
}

// --- native ----------------------------------------------------------------------------------

void AdsManager::RequestNativeAd() {
    // Native adverts use the first id in their list only, so there is no index to move on as with
    // the other two kinds.
    const std::string* id = unitIdAt(AndroidNativeAdsIds, 0, "native");
    if (!id) return;
    adLoader_ = pk::ads::AdLoader::Builder(*id).forNativeAd().build();
    pk::Ref<AdsManager> self(this);
    adLoader_->OnNativeAdLoaded.add([self](auto& s, auto& a) {
        if (self) self->HandleNativeAdLoaded(s, a);
    });
    adLoader_->OnAdFailedToLoad.add([self](auto& s, auto& a) {
        if (self) self->HandleNativeAdFailedToLoad(s, a);
    });
    adLoader_->loadAd(pk::ads::AdRequest::Builder().build());
}

void AdsManager::HandleNativeAdLoaded(pk::ads::AdLoader&, const pk::ads::NativeAdEventArgs& args) {
    pk::Log::info("Native ad loaded.");
    // Marks the advert as waiting; nothing is drawn until NativeAdLoaded is called.
    nativeAdLoaded = true;
    nativeAd = args.nativeAd;
}

void AdsManager::HandleNativeAdFailedToLoad(pk::ads::AdLoader&, const pk::ads::LoadAdError& error) {
    pk::Log::info("Native ad failed to load: " + error.toString());
    RequestNativeAd();
}

// Puts the waiting advert on the menu panel. The flag is cleared first, even when there is no
// advert, so the next menu load requests a new one. Each widget is tested on its own, and a panel
// that lacks one still shows the rest.
void AdsManager::NativeAdLoaded() {
    nativeAdLoaded = false;
    if (!nativeAd) {
        pk::Log::info("AdsManager: no native advert to put on the panel");
        return;
    }
    const std::string icon = nativeAd->iconTexture();
    const std::string logo = nativeAd->adChoicesLogoTexture();
    const std::string headline = nativeAd->headline();
    const std::string callToAction = nativeAd->callToAction();
    const std::string advertiser = nativeAd->advertiser();
    const std::string body = nativeAd->body();

    if (adIcon) adIcon->setTexture(icon);
    if (adChoices) adChoices->setTexture(logo);
    if (adHeadline) adHeadline->setText(headline);
    if (adBody) adBody->setText(body);
    if (adAdvertiser) adAdvertiser->setText(advertiser);
    if (adCallToAction) adCallToAction->setText(callToAction);

    // The body has no registration of its own; it counts as headline text.
    if (adIcon) nativeAd->registerIconImage(adIcon->object());
    if (adChoices) nativeAd->registerAdChoicesLogo(adChoices->object());
    if (adHeadline) nativeAd->registerHeadlineText(adHeadline->object());
    if (adBody) nativeAd->registerHeadlineText(adBody->object());
    if (adCallToAction) nativeAd->registerCallToAction(adCallToAction->object());
    if (adAdvertiser) nativeAd->registerAdvertiserText(adAdvertiser->object());

    if (adNativePanel)
        adNativePanel->setActive(true);
    else
        pk::Log::info("AdsManager: the main menu has no native advert panel");
}

// These texts are how scene data and bindings reach the members by name, so changing one here
// breaks whatever still uses the old text. The three unit id lists are filled this way.
void AdsManager::reflect(pk::Reflector<AdsManager>& r) {
    r.method("ShowInterstitial", &AdsManager::ShowInterstitial)
        .method("ShowRewardAd", &AdsManager::ShowRewardAd)
        .method("IsRewardedLoaded", &AdsManager::IsRewardedLoaded)
        .method("IsInterstitialLoaded", &AdsManager::IsInterstitialLoaded)
        .method("NativeAdLoaded", &AdsManager::NativeAdLoaded)
        .field("reward", &AdsManager::reward)
        .field("AndroidInterstitialAdsIds", &AdsManager::AndroidInterstitialAdsIds)
        .field("coinsReward", &AdsManager::coinsReward)
        .field("adDisplayCount", &AdsManager::adDisplayCount)
        .field("adsToLoad", &AdsManager::adsToLoad)
        .field("ReturnFromAd", &AdsManager::ReturnFromAd)
        .field("AndroidRewardAdsIds", &AdsManager::AndroidRewardAdsIds)
        .field("rewardToLoad", &AdsManager::rewardToLoad)
        .field("AndroidNativeAdsIds", &AdsManager::AndroidNativeAdsIds)
        .field("nativeAdLoaded", &AdsManager::nativeAdLoaded);
}
