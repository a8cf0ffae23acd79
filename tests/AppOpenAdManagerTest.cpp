// App-open adverts: shown on an ordinary return from the background, never on the return
// from one of the game's own full-screen adverts.
#include "GameFixture.h"
#include "platform/ads/AdNetwork.h"
#include "services/AppOpenAdManager.h"

namespace {

using pk::ads::AdNetwork;
using pk::ads::Format;

class AppOpenFixture : public GameFixture {
protected:

    // Looks the manager up on each call instead of keeping a reference, because some tests reset
    // the static instance between rounds and a kept reference would name the old object.
    AppOpenAdManager& appOpen() { return AppOpenAdManager::Instance(); }
    // The network's request list mixes all advert formats, so it is filtered here. Tests compare
    // this count before and after an action rather than with a fixed number.
    int appOpenRequests() {
        int n = 0;
        for (const auto& r : AdNetwork::requests()) n += r.format == Format::AppOpen;
        return n;
    }
    // The game goes to the background and comes back; one more frame for the advert's reports.
    void backgroundAndReturn() {
        pk::Application::notifyPause(true);
        frames(1);
        pk::Application::notifyPause(false);
        frames(2);
    }
    // Menu up, its adverts and the sound player's app-open advert loaded.
    void launchLoaded() {
        launch();
        frames(2);
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_TRUE(appOpen().IsAdAvailable());
        ASSERT_TRUE(AdsManager::Instance->IsInterstitialLoaded());
    }
};

TEST_F(AppOpenFixture, TheSoundPlayersRequestLoadsTheAdvertOnce) {
    launch();
    EXPECT_EQ(appOpen().loadRequests, 1);
    EXPECT_FALSE(appOpen().IsAdAvailable()) << "the report arrives in a frame";
    frames(1);
    EXPECT_TRUE(appOpen().IsAdAvailable());
    // The app-open request comes first in the list, ahead of those for the menu's own adverts.
    EXPECT_EQ(AdNetwork::requests().front().unitId, AppOpenAdManager::AD_UNIT_ID);
}

TEST_F(AppOpenFixture, AFailedLoadIsLoggedAndKeepsTheAdvertItHad) {
    launch();
    frames(1);
    auto had = appOpen().ad;
    // Set only after the launch, so the first load succeeds and there is an advert to keep when
    // this second one fails.
    AdNetwork::setNext(Format::AppOpen, AdNetwork::Outcome::Fail, "offline");
    appOpen().LoadAd();
    frames(1);
    EXPECT_TRUE(pk::Log::contains("Failed to load the ad. (reason: offline)"));
    EXPECT_EQ(appOpen().ad, had);
}

TEST_F(AppOpenFixture, NoAdvertOnTheReturnFromTheGamesOwnAdvertOnlyOnTheNextOrdinaryOne) {
    for (Format own : {Format::Interstitial, Format::Rewarded}) {
        SCOPED_TRACE(pk::ads::formatName(own));
        launchLoaded();
        auto& ads = *AdsManager::Instance;
        if (own == Format::Interstitial)
            ads.ShowInterstitial();
        else
            ads.ShowRewardAd();
        frames(1);
        pk::Application::notifyPause(true);  // the advert takes the screen
        frames(1);
        // Its close and the foreground notice arrive together: the close is handled first.
        ASSERT_TRUE(AdNetwork::close());
        // A notice of going to the background clears ReturnFromAd too, so the flag must come from
        // the advert's close, handled just before this notice. In the opposite order this would
        // look like an ordinary return and an app-open advert would follow the game's own.
        pk::Application::notifyPause(false);
        frames(1);
        EXPECT_FALSE(AdNetwork::showing().has_value());
        EXPECT_FALSE(ads.ReturnFromAd) << "cleared by the foreground notice";
        EXPECT_FALSE(appOpen().isShowingAd);

        // The flag was used up by the previous return, so this one counts as ordinary and shows
        // the advert.
        backgroundAndReturn();
        EXPECT_EQ(AdNetwork::showing(), Format::AppOpen);
        EXPECT_TRUE(appOpen().isShowingAd);
        EXPECT_TRUE(pk::Log::contains("Displayed app open ad"));
        EXPECT_TRUE(pk::Log::contains("Recorded ad impression"));
        EXPECT_TRUE(pk::Log::contains("Received paid event. (currency: USD, value: 4000"));

        // Another return while it is on screen shows nothing more.
        const int requests = appOpenRequests();
        backgroundAndReturn();
        // The return neither presents the advert again nor asks for another: while isShowingAd is
        // set, the show request has no effect.
        EXPECT_EQ(appOpenRequests(), requests);
        EXPECT_FALSE(pk::Log::contains("Failed to present"));

        ASSERT_TRUE(AdNetwork::close());
        frames(1);
        EXPECT_TRUE(pk::Log::contains("Closed app open ad"));
        EXPECT_FALSE(appOpen().isShowingAd);
        EXPECT_EQ(appOpenRequests(), requests + 1) << "the next one is asked for at once";
        frames(1);
        EXPECT_TRUE(appOpen().IsAdAvailable());
        // Drops the manager so that the next format starts with a new one and not with the advert
        // loaded in this round.
        AppOpenAdManager::instance.reset();
    }
}

TEST_F(AppOpenFixture, NoticesShowOrClearByTheAdsManagersFlag) {
    // The first three flags are the setup and the last two the expected result. In the second row,
    // for example, a foreground notice with the flag set shows nothing and leaves the flag clear.
    const struct {
        const char* name;
        bool paused, haveAdsManager, returnFromAd;
        bool shown, returnFromAdAfter;
    } cases[] = {
        {"ordinary return", false, true, false, true, false},
        {"return from the game's advert", false, true, true, false, false},
        {"going to the background", true, true, true, false, false},
        {"going to the background, flag clear", true, true, false, false, false},
        {"return without an ads manager", false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first row ends with an advert on screen. Without a reset it would still be showing
        // in the second row, which expects none.
        AdNetwork::reset();
        AdNetwork::setSynchronous(true);
        launchLoaded();
        // The last row has no manager and so no flag to set or read. A return must then show
        // nothing, instead of being taken for an ordinary one.
        if (!c.haveAdsManager) {
            pk::destroy(AdsManager::Instance->object());
            frames(1);
        } else {
            AdsManager::Instance->ReturnFromAd = c.returnFromAd;
        }
        pk::Application::notifyPause(c.paused);
        frames(1);
        // The comparison is false when nothing is on screen, so it covers both no advert and an
        // advert of another format.
        EXPECT_EQ(AdNetwork::showing() == Format::AppOpen, c.shown);
        if (c.haveAdsManager) {
            EXPECT_EQ(AdsManager::Instance->ReturnFromAd, c.returnFromAdAfter);
        }
        AppOpenAdManager::instance.reset();
    }
}

TEST_F(AppOpenFixture, AFailedPresentationDropsTheAdvertAndLoadsAnother) {
    launchLoaded();
    AdNetwork::failShow("busy");
    const int requests = appOpenRequests();
    backgroundAndReturn();
    EXPECT_TRUE(pk::Log::contains("Failed to present the ad (reason: busy)"));
    EXPECT_FALSE(appOpen().isShowingAd);
    // One failed presentation leads to exactly one new request, and its advert is ready a frame
    // later.
    EXPECT_EQ(appOpenRequests(), requests + 1);
    frames(1);
    EXPECT_TRUE(appOpen().IsAdAvailable()) << "the new one";

    // The flag is left as it was, also when an advert was on screen.
    for (bool showing : {false, true}) {
        appOpen().isShowingAd = showing;
        appOpen().HandleAdFailedToPresentFullScreenContent("again");
        EXPECT_EQ(appOpen().isShowingAd, showing);
        // The handler drops the advert at once, while the replacement's report needs a frame. No
        // frame runs inside this loop, so nothing is available in either round.
        EXPECT_FALSE(appOpen().IsAdAvailable());
    }
}

TEST_F(AppOpenFixture, WithoutALoadedAdvertAReturnShowsNothing) {
    // Has to come before launch(), because the load it makes fail is the one started there.
    AdNetwork::setNext(Format::AppOpen, AdNetwork::Outcome::Fail);
    launch();
    frames(2);
    ASSERT_FALSE(appOpen().IsAdAvailable());
    backgroundAndReturn();
    EXPECT_FALSE(AdNetwork::showing().has_value());
    // Calling the show method directly, without a pause notice, must be just as harmless when no
    // advert is loaded.
    appOpen().ShowAppOpenAd();
    frames(1);
    EXPECT_FALSE(AdNetwork::showing().has_value());
}

}  // namespace
