// The ads manager: id fallback, reward routing, closed-report rules, the native panel, its
// part of every scene load, and a long run against a network that never fills.
#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <thread>

#include <nlohmann/json.hpp>

#include "GameFixture.h"
#include "app/AdsDriverOps.h"
#include "app/Driver.h"
#include "level/CarController.h"
#include "level/UiManager.h"
#include "platform/ads/AdNetwork.h"
#include "platform/anim/AnimatorControllerBuilder.h"
#include "platform/engine/Registry.h"
#include "scenes/BuildList.h"
#include "services/AppOpenAdManager.h"

namespace {

using pk::ads::AdNetwork;
using pk::ads::Format;

// Drives the real advert manager against the local advert network and reads back what it did. A
// test queues outcomes on the network, launches the game, runs frames so that the reports are
// handled, and then compares the requests, the log, the analytics events and the stored coins. The
// network, the log and the analytics service are reached through static calls, so they are shared
// by all tests here, and a loop that launches several times must clear whatever its later passes
// would read.
class AdsFixture : public GameFixture {
protected:

    // Looks the manager up at each call, so it follows a manager that was destroyed and made
    // again. Between those two moments there is none to return.
    AdsManager& ads() { return *AdsManager::Instance; }

    // Positions in the manager's id list of every request of `format` so far.
    std::vector<int> requestedIds(Format format) {
        // Positions refer to the lists as they are at the time of the call, so a test that
        // replaces a list also changes how its earlier requests read. With ids a, b, c and
        // requests a, b, a the result is 0, 1, 0. A format other than the first two is looked up
        // in the native list.
        const auto& ids = format == Format::Interstitial ? ads().AndroidInterstitialAdsIds
                          : format == Format::Rewarded   ? ads().AndroidRewardAdsIds
                                                         : ads().AndroidNativeAdsIds;
        std::vector<int> found;
        for (const auto& r : AdNetwork::requests())
            if (r.format == format) {
                auto it = std::find(ids.begin(), ids.end(), r.unitId);
                // An id that is not in the list becomes -1, which makes a comparison fail instead
                // of dropping the request.
                found.push_back(it == ids.end() ? -1 : static_cast<int>(it - ids.begin()));
            }
        return found;
    }
    // Reads the manager's field by name through the registry. Pass only the interstitial or
    // rewarded format: anything else returns the rewarded index.
    int idIndex(Format format) {
        return pk::Registry::field(ads(), format == Format::Interstitial ? "adsToLoad" : "rewardToLoad").get<int>();
    }
    bool loaded(Format format) { return format == Format::Interstitial ? ads().IsInterstitialLoaded() : ads().IsRewardedLoaded(); }

    // The ad-impression events sent so far, as "content@level".
    std::vector<std::string> adEvents() {
        std::vector<std::string> out;
        for (const auto& e : pk::analytics::Service::instance().events()) {
            if (e.name != pk::analytics::kEventAdImpression) continue;
            const auto* content = e.parameter(pk::analytics::kParameterContent);
            const auto* level = e.parameter(pk::analytics::kParameterLevel);
            // std::get throws when the parameter holds another type, so an event whose level is
            // not a 64-bit integer fails the test instead of being skipped.
            out.push_back(std::get<std::string>(content->value) + "@" + std::to_string(std::get<std::int64_t>(level->value)));
        }
        return out;
    }
    // Lines written by advert report handlers (the analytics start-up logs from its worker).
    std::size_t advertLines() {
        std::size_t n = 0;
        for (const auto& l : pk::Log::all())
            n += l.text.starts_with("Handle") || l.text.starts_with("Native ad") || l.text.starts_with("Failed to load the ad") ||
                 (!l.text.empty() && std::isdigit(static_cast<unsigned char>(l.text[0])));
        return n;
    }
    bool loggedError() {
        for (const auto& l : pk::Log::all())
            if (l.level == pk::Log::Level::Error) return true;
        return false;
    }

    // A level scene with a hand-built level flow and its two result screens.
    struct Level {
        UiManager* flow = nullptr;
        pk::SceneObject* win = nullptr;
        pk::SceneObject* lose = nullptr;
        // The options are found by child position, so enterLevel has to give the lose screen more
        // children than kResultOptions.
        pk::SceneObject& resultOptions() const { return lose->child(UiManager::kResultOptions); }
    };
    Level enterLevel(int buildIndex) {
        engine->loadScene(buildIndex);
        // The requested scene is switched in during a frame. Objects made before it would belong
        // to the old scene and go with it.
        frames(1);
        Level level;
        level.win = &pk::create("WinScreen");
        level.win->setActive(false);
        level.lose = &pk::create("LoseScreen");
        for (int i = 0; i < 4; ++i) pk::create("Child" + std::to_string(i), level.lose).setActive(false);
        level.flow = &pk::create("LevelFlow").add<UiManager>();
        // Both screens are handed over before the next frames run, so they are in place when the
        // flow starts.
        level.flow->winScreen = *level.win;
        level.flow->loseScreen = *level.lose;
        frames(2);  // the level flow starts; the adverts the load asked for arrive
        return level;
    }

    // Shows the loaded rewarded advert, optionally earns it, and closes it.
    void watchRewarded(bool earn) {
        ASSERT_TRUE(ads().IsRewardedLoaded());
        ads().ShowRewardAd();
        frames(1);
        ASSERT_EQ(AdNetwork::showing(), Format::Rewarded);
        if (earn) {
            ASSERT_TRUE(AdNetwork::earn());
            frames(1);
        }
        ASSERT_TRUE(AdNetwork::close());
        frames(1);
    }
};

// --- id fallback -------------------------------------------------------------------------------

TEST_F(AdsFixture, ThreeFailedLoadsStopAtTheLastIdUntilTheNextSceneLoad) {
    for (Format format : {Format::Interstitial, Format::Rewarded}) {
        SCOPED_TRACE(pk::ads::formatName(format));
        AdNetwork::reset();
        AdNetwork::setSynchronous(true);
        // The second pass needs an empty log: the bare index lines of the first pass would match
        // its filter as well.
        pk::Log::clear();
        // One queued failure for each id in the list. Queued outcomes serve one request each, so a
        // fourth request falls back to the default and is filled.
        for (int i = 0; i < 3; ++i) AdNetwork::setNext(format, AdNetwork::Outcome::Fail, "nothing to show");
        launch();
        // A failure is handled in a frame and the next id is asked for from there, so the three
        // attempts are spread over several frames.
        frames(8);
        EXPECT_EQ(requestedIds(format), (std::vector<int>{0, 1, 2}));
        // The index stays on the last id, 2, and does not run past the list or wrap to 0.
        EXPECT_EQ(idIndex(format), 2);
        EXPECT_FALSE(loaded(format));

        // The failure message every time, the index only while another attempt follows.
        const std::string prefix = format == Format::Interstitial ? "HandleFailedToReceiveAd event received with message: "
                                                                  : "HandleRewardedAdFailedToLoad event received with message: ";
        std::vector<std::string> lines;
        for (const auto& l : pk::Log::all())
            if (pk::contains(l.text, prefix) || l.text == "0" || l.text == "1" || l.text == "2")
                lines.push_back(l.text);
        // The number logged is the index that has just failed: after id 0 fails "0" is written and
        // id 1 is asked for, then "1" and id 2. The failure of id 2 has no successor, so its
        // message stands alone.
        EXPECT_EQ(lines, (std::vector<std::string>{prefix + "nothing to show", "0", prefix + "nothing to show", "1",
                                                   prefix + "nothing to show"}));

        // A scene load with nothing loaded starts again at the first id. The queue is used up by
        // now, so this request is filled.
        engine->loadScene(1);
        frames(2);
        EXPECT_EQ(requestedIds(format), (std::vector<int>{0, 1, 2, 0}));
        EXPECT_EQ(idIndex(format), 0);
        EXPECT_TRUE(loaded(format));

        engine->loadScene(2);
        frames(2);
        EXPECT_EQ(requestedIds(format).size(), 4u) << "a loaded advert is not asked for again";
    }
}

TEST_F(AdsFixture, ShowingAnInterstitialResetsItsIndexAndTheCloseAsksForTheNext) {
    // The first id fails and the second fills, which leaves the index at 1. Without that the reset
    // to 0 below would prove nothing.
    AdNetwork::setNext(Format::Interstitial, AdNetwork::Outcome::Fail);
    launch();
    frames(4);
    ASSERT_EQ(requestedIds(Format::Interstitial), (std::vector<int>{0, 1}));
    ASSERT_TRUE(ads().IsInterstitialLoaded());
    EXPECT_FALSE(ads().ReturnFromAd);

    ads().ShowInterstitial();
    // Checked before any frame runs: the index is reset by the show call itself, not by the later
    // opening or closing report.
    EXPECT_EQ(idIndex(Format::Interstitial), 0);
    frames(1);
    EXPECT_EQ(AdNetwork::showing(), Format::Interstitial);
    EXPECT_TRUE(pk::Log::contains("HandleAdOpened event received"));
    ASSERT_TRUE(AdNetwork::close());
    frames(1);
    EXPECT_TRUE(pk::Log::contains("HandleAdClosed event received"));
    EXPECT_TRUE(ads().ReturnFromAd);
    // The third request comes from the close and starts at id 0, although the advert just shown
    // came from id 1.
    EXPECT_EQ(requestedIds(Format::Interstitial), (std::vector<int>{0, 1, 0}));
}

TEST_F(AdsFixture, ShowingWhatIsNotLoadedDoesNothing) {
    // Three failures per format use up the whole id list, so nothing is loaded when the show calls
    // are made.
    for (int i = 0; i < 3; ++i) {
        AdNetwork::setNext(Format::Interstitial, AdNetwork::Outcome::Fail);
        AdNetwork::setNext(Format::Rewarded, AdNetwork::Outcome::Fail);
    }
    launch();
    frames(8);
    ads().coinsReward = true;
    ads().ShowInterstitial();
    ads().ShowRewardAd();
    frames(2);
    EXPECT_FALSE(AdNetwork::showing().has_value());
    EXPECT_TRUE(adEvents().empty());
    EXPECT_TRUE(ads().coinsReward) << "the caller's flag stays set";
    // A show with nothing loaded does not ask for an advert either: the count stays at the three
    // failed attempts.
    EXPECT_EQ(requestedIds(Format::Interstitial).size(), 3u);
}

// A shown advert keeps hearing its reports even when a scene load has put a newer request in its place.
TEST_F(AdsFixture, AnAdvertShownAcrossASceneLoadStillReportsItsClose) {
    launch();
    frames(2);
    ads().ShowInterstitial();
    frames(1);
    // A shown advert no longer counts as loaded, so this scene load makes a new request while the
    // first advert is still on screen.
    engine->loadScene(1);
    frames(2);
    ASSERT_TRUE(AdNetwork::close());
    frames(1);
    EXPECT_TRUE(ads().ReturnFromAd);
}

// --- reward routing and analytics --------------------------------------------------------------

TEST_F(AdsFixture, EarnedRewardsAreRoutedByTheOfferingScreensFlags) {
    // The rows give the order in which the flags are tested. A daily reward in the menu pays 20
    // coins whatever the coin flag says; that flag only changes the event sent and is left set. In
    // a level the coin flag pays 10 and is cleared, and without it the reward is a revive that
    // pays nothing.
    const struct {
        const char* name;
        bool inMenu, daily, coins;
        int coinsPaid, levelCoins;
        std::vector<std::string> events;  // at build index 1 in a level, 44 in the menu
        bool coinsRewardAfter;
    } cases[] = {
        {"daily reward in the menu beats the coin flag", true, true, true, 20, 0, {"ShowCoinAd@44"}, true},
        {"daily reward in the menu", true, true, false, 20, 0, {"ShowRewAd@44"}, false},
        {"coin doubling on the win screen", false, false, true, 10, 10, {"ShowCoinAd@1", "CoinDoubled@1"}, false},
        {"revive on the lose screen", false, false, false, 0, 0, {"ShowRewAd@1", "UserRevived@1"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pk::analytics::Service::instance().reset();
        launch();
        frames(2);
        Level level;
        pk::SceneObject* panel = nullptr;
        pk::Animator* header = nullptr;
        if (c.inMenu) {
            auto& menu = *UIController::Instance;
            panel = &pk::create("DailyRewardPannel");
            header = &pk::create("Header").add<pk::Animator>();
            // The controller has to know the "rewarded" trigger, because the check below looks for
            // it in the animator's history.
            header->setController(pk::AnimatorControllerBuilder("Header").trigger("rewarded").state("Idle", 1.0, true).build());
            menu.DailyRewardPannel = *panel;
            menu.HeaderAnim = *header;
            menu.dailyreward = c.daily;
        } else {
            level = enterLevel(1);
            level.flow->coinsEarned = 10;
            level.lose->setActive(true);  // the lose screen's offer, or left over
        }
        ads().coinsReward = c.coins;
        // Coins are compared as a difference, so whatever is already in the store does not matter.
        const int coinsBefore = store->getInt("Coins");
        watchRewarded(true);

        EXPECT_EQ(store->getInt("Coins") - coinsBefore, c.coinsPaid);
        EXPECT_EQ(DataManager::Instance->coinsCount, store->getInt("Coins")) << "the cached copy follows";
        EXPECT_EQ(adEvents(), c.events);
        EXPECT_EQ(ads().coinsReward, c.coinsRewardAfter);
        EXPECT_TRUE(pk::Log::contains("HandleRewardedAdRewarded event received for 10 coins"));
        if (c.inMenu) {
            EXPECT_FALSE(panel->activeSelf());
            auto& effects = *AudioManager::Instance->audios.at(1);
            EXPECT_EQ(effects.clipName(), "Win");
            const auto& h = header->history();
            EXPECT_NE(std::find(h.begin(), h.end(), "trigger:rewarded"), h.end());
        } else {
            EXPECT_EQ(level.flow->coinsEarned, 10 + c.levelCoins);
            // Within the level rows, no coins added to the level means the reward was a revive.
            const bool revived = c.levelCoins == 0;
            ASSERT_TRUE(CarController::Instance) << "the level's car";
            // The lose screen was set active in both level cases. Coin doubling leaves it up and a
            // revive hides it, so this tells the two routes apart.
            EXPECT_EQ(level.lose->activeSelf(), !revived) << "a revive puts the lose screen away";
        }
    }
}

TEST_F(AdsFixture, ACoinFlagLeftByAFailedOfferPaysCoinsForTheNextRewardEvenOnTheLoseScreen) {
    launch();
    frames(2);
    // A unit rule answers every request for its id until it is cleared, unlike a queued outcome,
    // so the close and the later scene load both run through the whole list without a fill.
    for (const auto& id : ads().AndroidRewardAdsIds) AdNetwork::setUnitRule(id, AdNetwork::Outcome::Fail);
    engine->loadScene(2);  // the loaded rewarded advert stays; show it so the next requests fail
    frames(1);
    watchRewarded(false);
    // Closing asks for the next advert at once; these frames let the three ids fail one after
    // another.
    frames(6);
    ASSERT_FALSE(ads().IsRewardedLoaded());
    // Drops the events of the advert just watched, so the later checks see only the two offers
    // made in levels.
    pk::analytics::Service::instance().reset();

    Level level = enterLevel(1);
    ads().coinsReward = true;  // the win screen's offer, with nothing loaded
    ads().ShowRewardAd();
    frames(1);
    EXPECT_FALSE(AdNetwork::showing().has_value());
    // An offer without an advert sends no event, yet its coin flag stays set and is carried into
    // the next level by the manager, which lives across scene loads.
    EXPECT_TRUE(adEvents().empty());

    for (const auto& id : ads().AndroidRewardAdsIds) AdNetwork::clearUnitRule(id);
    level = enterLevel(3);
    const int coinsBefore = store->getInt("Coins");
    watchRewarded(true);  // offered by the lose screen this time
    EXPECT_EQ(store->getInt("Coins") - coinsBefore, 10);
    // Both events follow the old coin flag, although the lose screen made this offer and a revive
    // would have sent ShowRewAd and UserRevived.
    EXPECT_EQ(adEvents(), (std::vector<std::string>{"ShowCoinAd@3", "CoinDoubled@3"}));
}

// --- closed reports ----------------------------------------------------------------------------

TEST_F(AdsFixture, ClosingARewardedAdvertInALevelFollowsTheRewardAndTheWinScreen) {
    // Without the win screen, a close with the reward flag unset brings up the result options, and
    // a close with it set only clears the flag. That is why a flag left from an earlier reward
    // keeps the options away from an unearned revive. With the win screen up, the close changes
    // neither the options nor the flag.
    const struct {
        const char* name;
        bool rewardBefore, coins, winShown, earn;
        bool optionsShown, rewardAfter;
    } cases[] = {
        {"revive closed without the reward", false, false, false, false, true, false},
        {"coin advert closed on the win screen", false, true, true, false, false, false},
        {"coin reward earned on the win screen keeps the flag", false, true, true, true, false, true},
        {"a later revive closed unearned only clears the flag", true, false, false, false, false, false},
        {"revive earned", false, false, false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        launch();
        frames(2);
        Level level = enterLevel(1);
        level.win->setActive(c.winShown);
        ads().reward = c.rewardBefore;
        ads().coinsReward = c.coins;
        // Counted after the level has loaded, so that the requests of the launch and the scene
        // load stay out of the comparison.
        const auto before = requestedIds(Format::Rewarded).size();
        watchRewarded(c.earn);

        EXPECT_EQ(level.resultOptions().activeSelf(), c.optionsShown);
        EXPECT_EQ(ads().reward, c.rewardAfter);
        EXPECT_TRUE(ads().ReturnFromAd);
        EXPECT_EQ(idIndex(Format::Rewarded), 0);
        // Every way of closing asks for exactly one new advert, starting at the first id.
        EXPECT_EQ(requestedIds(Format::Rewarded).size(), before + 1);
        EXPECT_EQ(requestedIds(Format::Rewarded).back(), 0);
    }
}

TEST_F(AdsFixture, ARewardedAdvertClosedInTheMenuOnlyAsksForTheNext) {
    launch();
    frames(2);
    ASSERT_FALSE(ads().ReturnFromAd);
    // In a level an unset reward flag would bring up the result options. The menu has no level
    // flow, so this checks that the close does not reach for one.
    ads().reward = false;
    watchRewarded(false);
    EXPECT_TRUE(ads().ReturnFromAd);
    EXPECT_FALSE(ads().reward);
    EXPECT_EQ(requestedIds(Format::Rewarded), (std::vector<int>{0, 0}));
    EXPECT_TRUE(pk::Log::contains("HandleRewardedAdClosed event received"));
    EXPECT_FALSE(loggedError());
}

TEST_F(AdsFixture, AFailedShowOnlyLogsAndKeepsTheFlags) {
    launch();
    frames(2);
    Level level = enterLevel(1);
    ads().coinsReward = true;
    // Refuses the next show only. The advert stays loaded, which is why no new request is expected
    // below.
    AdNetwork::failShow("refused");
    const auto before = requestedIds(Format::Rewarded).size();
    ads().ShowRewardAd();
    frames(2);
    EXPECT_TRUE(pk::Log::contains("HandleRewardedAdFailedToShow event received with message: refused"));
    EXPECT_TRUE(ads().coinsReward);
    EXPECT_FALSE(ads().ReturnFromAd);
    EXPECT_EQ(requestedIds(Format::Rewarded).size(), before);
    EXPECT_FALSE(level.resultOptions().activeSelf());
}

// --- native advert -----------------------------------------------------------------------------

TEST_F(AdsFixture, ANativeAdvertIsPutOnTheMenuPanel) {
    pk::ads::NativeAssets assets;
    assets.headline = "H";
    assets.body = "B";
    assets.callToAction = "C";
    assets.advertiser = "A";
    assets.iconTexture = "icon.png";
    assets.adChoicesLogoTexture = "logo.png";
    // Set before the request goes out, because an advert carries the assets the network had when
    // it was asked for.
    AdNetwork::setNativeAssets(assets);
    launch();

    auto& menu = *UIController::Instance;
    // Built by hand before the first frames run, so the menu's fields are filled in by the time
    // the advert arrives.
    auto& panel = pk::create("AdNativePanel");
    panel.setActive(false);
    // Each object is named after its role, which lets the registered objects be compared by name
    // further down.
    auto text = [&](const char* name) { return pk::Ref<pk::Text>(pk::create(name, &panel).add<pk::Text>()); };
    auto image = [&](const char* name) { return pk::Ref<pk::RawImage>(pk::create(name, &panel).add<pk::RawImage>()); };
    menu.adNativePanel = panel;
    menu.adIcon = image("Icon");
    menu.adChoices = image("Choices");
    menu.adHeadline = text("Headline");
    menu.adBody = text("Body");
    menu.adCallToAction = text("CallToAction");
    menu.adAdvertiser = text("Advertiser");
    frames(2);
    EXPECT_TRUE(pk::Log::contains("Native ad loaded."));
    EXPECT_FALSE(ads().nativeAdLoaded) << "the menu's frame step has put it on the panel";
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_EQ(menu.adIcon->texture(), "icon.png");
    EXPECT_EQ(menu.adChoices->texture(), "logo.png");
    EXPECT_EQ(menu.adHeadline->text(), "H");
    EXPECT_EQ(menu.adBody->text(), "B");
    EXPECT_EQ(menu.adCallToAction->text(), "C");
    EXPECT_EQ(menu.adAdvertiser->text(), "A");

    using pk::ads::NativeAsset;
    const auto& native = *ads().currentNativeAd();
    auto names = [&](NativeAsset asset) {
        std::vector<std::string> out;
        for (auto* o : native.registered(asset)) out.push_back(o->name);
        return out;
    };
    EXPECT_EQ(names(NativeAsset::Icon), std::vector<std::string>{"Icon"});
    EXPECT_EQ(names(NativeAsset::AdChoicesLogo), std::vector<std::string>{"Choices"});
    EXPECT_EQ(names(NativeAsset::Headline), (std::vector<std::string>{"Headline", "Body"})) << "the body counts as headline";
    EXPECT_TRUE(names(NativeAsset::Body).empty());
    EXPECT_EQ(names(NativeAsset::CallToAction), std::vector<std::string>{"CallToAction"});
    EXPECT_EQ(names(NativeAsset::Advertiser), std::vector<std::string>{"Advertiser"});

    // The next native request waits for a scene load that finds the menu.
    const auto before = requestedIds(Format::Native).size();
    frames(3);
    EXPECT_EQ(requestedIds(Format::Native).size(), before);
    engine->loadScene(1);
    frames(2);
    EXPECT_EQ(requestedIds(Format::Native).size(), before) << "no menu in a level";
    engine->loadScene("MainMenu");
    frames(2);
    // The advert has been used up since the first menu load, yet only this return to the menu asks
    // again. The idle frames and the level load before it add nothing.
    EXPECT_EQ(requestedIds(Format::Native).size(), before + 1);
}

TEST_F(AdsFixture, NativeRequestsRepeatBackToBackWhileTheyFail) {
    // The rule is tied to the unit id, so the native requests go on failing while the other
    // formats are filled.
    AdNetwork::setUnitRule("ca-app-pub-0000000000000000/3000000001", AdNetwork::Outcome::Fail);
    launch();
    frames(20);
    const auto requests = requestedIds(Format::Native).size();
    // One request a frame would give about 20. The bound leaves a little room for start-up.
    EXPECT_GE(requests, 18u);
    int failures = 0;
    for (const auto& l : pk::Log::all()) failures += l.text == "Native ad failed to load: Code: 3, Message: No fill.";
    EXPECT_EQ(static_cast<std::size_t>(failures) + 1, requests) << "each failure asks again at once; one is under way";
    EXPECT_FALSE(ads().nativeAdLoaded);
}

TEST_F(AdsFixture, ShortIdListsAreLoggedNotFatal) {
    launch();
    // The first requests go out in the frames after the launch, so lists changed here are still in
    // time. The only interstitial id fails, the fallback moves to index 1, and a list of one has
    // nothing there.
    ads().AndroidInterstitialAdsIds = {"only-one"};
    ads().AndroidNativeAdsIds.clear();
    AdNetwork::setNext(Format::Interstitial, AdNetwork::Outcome::Fail);
    frames(4);
    EXPECT_TRUE(pk::Log::contains("AdsManager: no interstitial advert unit id at index 1 (1 given); nothing requested"));
    EXPECT_TRUE(pk::Log::contains("AdsManager: no native advert unit id at index 0 (0 given); nothing requested"));
    // A short list stops its own format only; the rewarded advert is still requested and loaded.
    EXPECT_TRUE(ads().IsRewardedLoaded());
}

// --- scene loads -------------------------------------------------------------------------------

TEST_F(AdsFixture, EverySceneLoadSetsTheVehicleSoundLevelFromTheStoredVolume) {
    launch();
    frames(2);
    const struct {
        const char* scene;
        float volume;
        // The level is 20 times the base-10 logarithm of the volume: 0.5 gives -6.0206, 1 gives 0,
        // 0.1 gives -20 and 0.01 gives -40.
        float db;
    } loads[] = {{"Level1", 0.5f, -6.0206f}, {"Level2", 1.0f, 0.0f}, {"MainMenu", 0.1f, -20.0f}, {"Practice3", 0.01f, -40.0f}};
    auto& mixer = *AudioManager::Instance->Kestrel_Audio;
    for (const auto& l : loads) {
        SCOPED_TRACE(l.scene);
        // Starting from silence shows that the load itself set the level; otherwise the value of
        // the previous row could hide a missed update.
        mixer.setFloat("KestrelVolume", AudioManager::kSilentDecibels);  // as a finished level leaves it
        store->setFloat("sVol", l.volume);
        engine->loadScene(l.scene);
        frames(1);
        float db = 0;
        ASSERT_TRUE(mixer.getFloat("KestrelVolume", db));
        EXPECT_NEAR(db, l.db, 1e-3);
    }
}

TEST_F(AdsFixture, AManagerMadeAgainStartsFreshAndTheOldOneHearsNothing) {
    launch();
    frames(2);
    // Differs from the 5 a new manager starts with, so a value carried over would show.
    ads().adDisplayCount = 1;
    ads().coinsReward = true;
    ads().ShowRewardAd();  // on screen while its manager goes
    frames(1);
    // A Ref reads as empty once its object is destroyed, so it can be tested safely after the
    // manager is gone.
    pk::Ref<AdsManager> old = AdsManager::Instance;
    pk::destroy(ads().object());
    frames(1);
    EXPECT_FALSE(old);
    EXPECT_FALSE(AdsManager::Instance);
    // The results do not matter here. The calls give the old advert a chance to report to a
    // manager that no longer exists.
    AdNetwork::earn();
    AdNetwork::close();
    engine->loadScene("MainMenu");
    frames(3);
    ASSERT_TRUE(AdsManager::Instance);
    EXPECT_EQ(ads().adDisplayCount, 5);
    EXPECT_FALSE(ads().coinsReward);
    EXPECT_FALSE(ads().ReturnFromAd);
    EXPECT_FALSE(pk::Log::contains("HandleRewardedAdRewarded")) << "no report reached the destroyed manager";
    EXPECT_FALSE(loggedError());
}

// Every request fails while scenes come and go and the manager is destroyed and made again;
// the network answers from its worker thread with real delays.
TEST_F(AdsFixture, ALongRunWithoutFillStaysOrderlyOnTheMainThread) {
    AdNetwork::setSynchronous(false);
    AdNetwork::setLoadDelay(std::chrono::milliseconds(1));
    AdNetwork::setFillRate(0.0);
    launch();
    const char* scenes[] = {"Level1", "MainMenu", "Level5", "Practice2", "MainMenu", "Mycity"};
    for (int round = 0; round < 60; ++round) {
        // Sixty rounds go through the six scenes ten times.
        engine->loadScene(scenes[round % 6]);
        frames(2);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        frames(1);
        // Rounds 3, 10, 17 and so on up to 59, nine in all. Since 6 and 7 share no factor, the
        // manager is destroyed at least once after each of the six list positions.
        if (round % 7 == 3 && AdsManager::Instance) {
            pk::destroy(ads().object());
            frames(1);
            // Makes the manager again at once, without waiting for a scene load to do it.
            scenes::makeLongLivedServices();
        }
        // Reports are handled only inside frames: once the worker has posted everything,
        // nothing more is logged until the next frame runs.
        AdNetwork::waitForLoads();
        const std::size_t lines = advertLines();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A report handled on the worker thread would add a line during the sleep, while no frame
        // is running.
        ASSERT_EQ(advertLines(), lines) << "round " << round;
        frames(1);
    }
    AdNetwork::waitForLoads();
    frames(2);

    ASSERT_TRUE(AdsManager::Instance);
    EXPECT_FALSE(loggedError());
    // Looks at lines of every level, because an exception could be caught and logged as something
    // milder than an error.
    for (const auto& l : pk::Log::all()) {
        EXPECT_FALSE(pk::contains(l.text, "threw")) << l.text;
        EXPECT_FALSE(pk::contains(l.text, "Exception")) << l.text;
    }
    // Each request follows a failure of the index before it, or starts again at 0.
    for (Format format : {Format::Interstitial, Format::Rewarded}) {
        const auto ids = requestedIds(format);
        ASSERT_GT(ids.size(), 60u);
        for (std::size_t i = 1; i < ids.size(); ++i)
            ASSERT_TRUE(ids[i] == 0 || ids[i] == ids[i - 1] + 1) << pk::ads::formatName(format) << " request " << i;
        // Without this the check above would also pass if the fallback never reached the last id.
        EXPECT_NE(std::find(ids.begin(), ids.end(), 2), ids.end());
    }
    EXPECT_FALSE(ads().IsInterstitialLoaded());
    EXPECT_FALSE(ads().IsRewardedLoaded());
}

// --- the driver's "ads" op ---------------------------------------------------------------------

TEST_F(AdsFixture, TheDriverSteersTheNetwork) {
    launch();
    app::Driver driver(*engine);
    app::installAdsOps(driver);
    // Sends one line as an outside client would and parses the reply. A reply that is not valid
    // JSON throws and fails the test.
    auto send = [&](const std::string& line) { return nlohmann::json::parse(driver.handle(line)); };

    EXPECT_EQ(send(R"({"op":"ads","format":"rewarded","next":"fail","message":"later"})")["ok"], true);
    frames(4);
    // The queued failure used up id 0, so the advert shown below comes from id 1.
    EXPECT_EQ(requestedIds(Format::Rewarded), (std::vector<int>{0, 1}));
    EXPECT_TRUE(pk::Log::contains("HandleRewardedAdFailedToLoad event received with message: later"));

    auto earnWhenNothingShows = send(R"({"op":"ads","action":"earn"})");
    EXPECT_EQ(earnWhenNothingShows["ok"], false);
    EXPECT_EQ(send(R"({"op":"ads","action":"close"})")["ok"], false);

    ads().ShowRewardAd();
    frames(1);
    auto earned = send(R"({"op":"ads","action":"earn"})");
    EXPECT_EQ(earned["ok"], true);
    EXPECT_EQ(earned["showing"], "rewarded");
    // The reply already says that nothing shows, before a frame runs. The earned and closed
    // reports are both still waiting and are handled in order by the next frame.
    EXPECT_EQ(send(R"({"op":"ads","action":"close"})")["showing"], nullptr);
    frames(1);
    // Earned in the menu, where the close does not clear the flag.
    EXPECT_TRUE(ads().reward);

    EXPECT_EQ(send(R"({"op":"ads","action":"fail_show"})")["ok"], true);
    // Lets the advert requested by the close arrive. With nothing loaded, the show would do
    // nothing and the refusal would never be logged.
    frames(1);
    ads().ShowRewardAd();
    frames(1);
    EXPECT_TRUE(pk::Log::contains("HandleRewardedAdFailedToShow event received with message: "));

    // In order: neither a format nor an action, an unknown format, an unknown outcome, an unknown
    // action, both kinds of request at once, and a format that is not a string. Each must get an
    // error reply and must not throw.
    for (const char* bad : {R"({"op":"ads"})", R"({"op":"ads","format":"banner","next":"fill"})",
                            R"({"op":"ads","format":"native","next":"maybe"})", R"({"op":"ads","action":"skip"})",
                            R"({"op":"ads","format":"native","next":"fill","action":"close"})", R"({"op":"ads","format":3,"next":"fill"})"}) {
        auto a = send(bad);
        EXPECT_EQ(a["ok"], false) << bad;
        EXPECT_TRUE(a["error"].is_string()) << bad;
    }
}

}  // namespace
