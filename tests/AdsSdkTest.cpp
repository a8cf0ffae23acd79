// The local advert network: load outcomes, report order and thread, the full-screen overlay,
// and reports that arrive after their owner, their advert or their scene has gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/AdLoader.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdOverlay.h"
#include "platform/ads/AppOpenAd.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/MobileAds.h"
#include "platform/ads/NativeAd.h"
#include "platform/ads/RewardedAd.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using namespace pk::ads;
using namespace std::chrono_literals;
using Outcome = AdNetwork::Outcome;

namespace {

// Gives each test an engine with two tiny scenes and a freshly reset advert network. Loads are
// synchronous unless a test turns that off, but even then a report is handled only inside a frame,
// so the usual pattern is to load, run a frame and then check.
class AdsSdkTest : public ::testing::Test {
public:
    void SetUp() override {
        // Each scene holds one object of its own, so a test can hold a reference to it and see
        // whether that scene has been unloaded.
        engine.addScene("Menu", [](pk::Scene&) { pk::create("MenuCanvas"); });
        engine.addScene("Level", [](pk::Scene&) { pk::create("LevelCanvas"); });
        engine.loadSceneNow(0);
        AdNetwork::reset();
        // Set after reset, here and wherever a test resets halfway, so the mode does not depend on
        // what reset leaves behind.
        AdNetwork::setSynchronous(true);
        frame();  // anything another test left in the main-thread queue runs now, not in ours
    }
    void TearDown() override {
        // The network, the overlay's look and the time scale are reached through static calls and
        // do not belong to the fixture's engine, so without this a changed setting would carry
        // over into the next test.
        AdNetwork::reset();
        AdNetwork::setOverlayLook(pk::Template{});
        pk::Time::setTimeScale(1.0);
    }
    void frame(double dt = 1.0 / 60.0) { engine.frame(dt); }

    // Loads one advert of `format` and returns the failure message, or nothing when filled.
    std::optional<std::string> loadOnce(Format format, const std::string& unitId) {
        // Successes and failures add to the same count, so the check at the end catches a missing
        // report, a doubled one, and a success followed by a failure.
        int reports = 0;
        std::optional<std::string> failure;
        auto failed = [&](const std::string& message) {
            ++reports;
            failure = message;
        };
        // Owns the advert or loader beyond its case block, whatever its type. A report for a
        // released advert is dropped, so without this the count would stay at 0. App-open loads
        // have no object to hold until the callback runs, so there it stays empty.
        std::shared_ptr<void> keep;
        switch (format) {
            case Format::Interstitial: {
                auto ad = std::make_shared<InterstitialAd>(unitId);
                ad->OnAdLoaded.add([&](InterstitialAd&, const EventArgs&) { ++reports; });
                ad->OnAdFailedToLoad.add([&](InterstitialAd&, const LoadAdError& e) { failed(e.message); });
                ad->load(AdRequest{});
                keep = ad;
                break;
            }
            case Format::Rewarded: {
                auto ad = std::make_shared<RewardedAd>(unitId);
                ad->OnAdLoaded.add([&](RewardedAd&, const EventArgs&) { ++reports; });
                ad->OnAdFailedToLoad.add([&](RewardedAd&, const LoadAdError& e) { failed(e.message); });
                ad->load(AdRequest{});
                keep = ad;
                break;
            }
            case Format::Native: {
                auto loader = AdLoader::Builder(unitId).forNativeAd().build();
                loader->OnNativeAdLoaded.add([&](AdLoader&, const NativeAdEventArgs&) { ++reports; });
                loader->OnAdFailedToLoad.add([&](AdLoader&, const LoadAdError& e) { failed(e.message); });
                loader->loadAd(AdRequest{});
                keep = loader;
                break;
            }
            case Format::AppOpen:
                AppOpenAd::load(unitId, Orientation::Portrait, AdRequest{},
                                [&](std::shared_ptr<AppOpenAd> ad, std::optional<AdError> error) {
                                    // The callback gets either an advert or an error, and this
                                    // checks that the two do not come together or both stay away.
                                    if (error) {
                                        EXPECT_EQ(ad, nullptr);
                                        failed(error->message);
                                    } else {
                                        EXPECT_NE(ad, nullptr);
                                        ++reports;
                                    }
                                });
                break;
        }
        // First the load has to finish, then a frame has to hand out its report. Both must happen
        // before returning, because the handlers write to this function's locals.
        AdNetwork::waitForLoads();
        frame();
        EXPECT_EQ(reports, 1) << formatName(format) << " " << unitId;
        return failure;
    }

    // Loads a rewarded advert whose handlers each add one line to the caller's journal, so a test
    // can compare the whole order of reports at once. The journal is held by reference and has to
    // outlive the advert's reports. The single frame is enough because the fixture loads
    // synchronously; a test in worker mode would have to wait for the load first.
    std::shared_ptr<RewardedAd> loadedRewarded(std::vector<std::string>& journal) {
        auto ad = std::make_shared<RewardedAd>("rewarded-0");
        ad->OnAdLoaded.add([&](RewardedAd&, const EventArgs&) { journal.push_back("loaded"); });
        ad->OnAdOpening.add([&](RewardedAd&, const EventArgs&) { journal.push_back("opening"); });
        ad->OnAdDidRecordImpression.add([&](RewardedAd&, const EventArgs&) { journal.push_back("impression"); });
        ad->OnPaidEvent.add([&](RewardedAd&, const AdValue& v) { journal.push_back("paid " + v.currencyCode); });
        ad->OnUserEarnedReward.add([&](RewardedAd&, const Reward& r) {
            // The cast leaves decimals out of the text, so a reward of 10 reads "earned coins 10".
            journal.push_back("earned " + r.type + " " + std::to_string(static_cast<int>(r.amount)));
        });
        ad->OnAdClosed.add([&](RewardedAd&, const EventArgs&) { journal.push_back("closed"); });
        ad->OnAdFailedToShow.add([&](RewardedAd&, const AdError& e) { journal.push_back("failed to show: " + e.message); });
        ad->load();
        frame();
        return ad;
    }

    // Built anew for each test, since GoogleTest makes a new fixture object for each one.
    pk::Engine engine;
};

}  // namespace

// Most rows set up two sources that disagree, or one that should not apply, so the result shows
// which source decided. The order that must hold is the queued outcome first, then the unit's
// rule, then the fill rate.
TEST_F(AdsSdkTest, LoadOutcomeFollowsQueuedOutcomeThenUnitRuleThenFillRate) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        Format format;
        const char* unitId;
        std::optional<std::string> failure;  // nothing: filled
    };
    const Case cases[] = {
        {"fills by default", [] {}, Format::Interstitial, "i-0", std::nullopt},
        {"queued failure with its message", [] { AdNetwork::setNext(Format::Rewarded, Outcome::Fail, "Timeout"); },
         Format::Rewarded, "r-0", "Timeout"},
        {"queued failure without a message uses the failure message",
         [] {
             AdNetwork::setFailureMessage("Nothing to show");
             // No message is given here, so the text expected below can only come from the general
             // failure message.
             AdNetwork::setNext(Format::Native, Outcome::Fail);
         },
         Format::Native, "n-0", "Nothing to show"},
        {"unit rule fails", [] { AdNetwork::setUnitRule("a-bad", Outcome::Fail, "Blocked unit"); }, Format::AppOpen,
         "a-bad", "Blocked unit"},
        {"unit rule of another unit does not apply", [] { AdNetwork::setUnitRule("i-bad", Outcome::Fail); },
         Format::Interstitial, "i-good", std::nullopt},
        {"queued fill beats a failing unit rule",
         [] {
             // This rule alone would fail the load; the queued fill has to be used before the rule
             // is looked at.
             AdNetwork::setUnitRule("r-bad", Outcome::Fail);
             AdNetwork::setNext(Format::Rewarded, Outcome::Fill);
         },
         Format::Rewarded, "r-bad", std::nullopt},
        {"queued outcome of another format does not apply",
         [] { AdNetwork::setNext(Format::Interstitial, Outcome::Fail); }, Format::Rewarded, "r-0", std::nullopt},
        {"filling unit rule beats fill rate 0",
         [] {
             // A rate of 0 fails a load without a rule, as the "fill rate 0" row shows, so a fill
             // here has to come from the rule.
             AdNetwork::setFillRate(0.0);
             AdNetwork::setUnitRule("n-good", Outcome::Fill);
         },
         Format::Native, "n-good", std::nullopt},
        {"fill rate 0", [] { AdNetwork::setFillRate(0.0); }, Format::AppOpen, "a-0", "No fill."},
        {"cleared unit rule", [] {
             AdNetwork::setUnitRule("i-x", Outcome::Fail);
             // Removing the rule leaves the unit with nothing set, and the load fills as it does
             // by default.
             AdNetwork::clearUnitRule("i-x");
         }, Format::Interstitial, "i-x", std::nullopt},
        {"empty unit id", [] {}, Format::Interstitial, "", "The advert unit id is empty."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the rules, the queue and the request list of the row before; otherwise the count
        // of one request below would fail from the second row on.
        AdNetwork::reset();
        AdNetwork::setSynchronous(true);
        c.arrange();
        EXPECT_EQ(loadOnce(c.format, c.unitId), c.failure);
        // Stops the test if the list is empty, because the next lines read its first entry. The
        // row with the empty unit id has to pass too: a request refused for its id is still
        // recorded.
        ASSERT_EQ(AdNetwork::requests().size(), 1u);
        EXPECT_EQ(AdNetwork::requests()[0].format, c.format);
        EXPECT_EQ(AdNetwork::requests()[0].unitId, c.unitId);
    }
}

// Three outcomes are queued for interstitials, while the unit rule gives its own message to any
// request that does not take from the queue. The messages therefore tell which source served each
// load.
TEST_F(AdsSdkTest, QueuedOutcomesServeOneRequestEachInOrder) {
    AdNetwork::setNext(Format::Interstitial, Outcome::Fail, "first");
    AdNetwork::setNext(Format::Interstitial, Outcome::Fail, "second");
    AdNetwork::setNext(Format::Interstitial, Outcome::Fill);
    AdNetwork::setUnitRule("i-0", Outcome::Fail, "rule");
    EXPECT_EQ(loadOnce(Format::Interstitial, "i-0"), "first");
    EXPECT_EQ(loadOnce(Format::Rewarded, "i-0"), "rule");  // the queue is per format
    EXPECT_EQ(loadOnce(Format::Interstitial, "i-0"), "second");
    // The third queued outcome is a fill, and it wins over the failing rule just as the queued
    // failures did.
    EXPECT_EQ(loadOnce(Format::Interstitial, "i-0"), std::nullopt);
    EXPECT_EQ(loadOnce(Format::Interstitial, "i-0"), "rule");  // queue used up
}

TEST_F(AdsSdkTest, FillRateIsRepeatableForASeedAndNearItsShare) {
    // Plays 400 loads from a given seed and returns which were filled. The reset at the start
    // gives runs with the same seed the same starting state. Each load is followed by a frame, so
    // it is reported before the same advert is asked for again.
    auto run = [&](std::uint64_t seed) {
        AdNetwork::reset();
        AdNetwork::setSynchronous(true);
        AdNetwork::setSeed(seed);
        AdNetwork::setFillRate(0.5);
        std::vector<bool> filled;
        auto ad = std::make_shared<InterstitialAd>("i-0");
        ad->OnAdLoaded.add([&](InterstitialAd&, const EventArgs&) { filled.push_back(true); });
        ad->OnAdFailedToLoad.add([&](InterstitialAd&, const LoadAdError&) { filled.push_back(false); });
        for (int i = 0; i < 400; ++i) {
            ad->load();
            frame();
        }
        return filled;
    };
    const auto a = run(11), b = run(11), c = run(12);
    ASSERT_EQ(a.size(), 400u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    const auto fills = std::count(a.begin(), a.end(), true);
    // At a rate of 0.5, 400 loads should give about 200 fills with a standard deviation of 10. The
    // limits lie six deviations away, so they catch a wrong rate rather than an unlucky seed.
    EXPECT_GT(fills, 140);
    EXPECT_LT(fills, 260);

    // Taken just before the call, so an earlier line mentioning the fill rate cannot satisfy the
    // check.
    std::size_t cursor = pk::Log::count();
    // A share above 1 makes no sense, and the setter has to say so in the log.
    AdNetwork::setFillRate(3.0);
    bool logged = false;
    for (const auto& line : pk::Log::since(cursor)) logged |= line.text.find("fill rate") != std::string::npos;
    EXPECT_TRUE(logged);
}

// Runs loads on worker threads and checks three things about their reports: they wait for a frame,
// they are handled on the thread that runs it, and they come in the order of the requests even
// when a failure sits among the fills.
TEST_F(AdsSdkTest, WorkerReportsArriveOnTheMainThreadOnlyInsideAFrameInRequestOrder) {
    AdNetwork::setSynchronous(false);
    AdNetwork::setLoadDelay(5ms);
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::string> journal;
    bool wrongThread = false;
    bool inInit = false;

    auto interstitial = std::make_shared<InterstitialAd>("i-0");
    auto rewarded = std::make_shared<RewardedAd>("r-0");
    auto loader = AdLoader::Builder("n-0").forNativeAd().build();
    auto note = [&](std::string what) {
        // Adds to the flag instead of overwriting it, so one report on a wrong thread is not
        // hidden by a later one on the right thread.
        wrongThread |= std::this_thread::get_id() != mainThread;
        journal.push_back(std::move(what));
    };
    MobileAds::initialize([&](InitializationStatus status) {
        // The emptiness test comes first because begin() of an empty map must not be dereferenced.
        inInit = !status.adapters.empty() && status.adapters.begin()->second.ready;
        note("initialised");
    });
    interstitial->OnAdLoaded.add([&](InterstitialAd& sender, const EventArgs&) {
        EXPECT_EQ(&sender, interstitial.get());
        // The advert has to count as loaded by the time its handlers run, so that a handler may
        // show it at once.
        EXPECT_TRUE(sender.isLoaded());
        note("interstitial loaded");
    });
    rewarded->OnAdFailedToLoad.add([&](RewardedAd&, const LoadAdError& e) { note("rewarded failed: " + e.message); });
    loader->OnNativeAdLoaded.add([&](AdLoader&, const NativeAdEventArgs&) { note("native loaded"); });

    AdNetwork::setNext(Format::Rewarded, Outcome::Fail, "No fill.");
    interstitial->load();
    rewarded->load();
    loader->loadAd();
    // With workers, load returns before the outcome is known: the advert is loading but not yet
    // loaded.
    EXPECT_FALSE(interstitial->isLoaded());
    EXPECT_TRUE(interstitial->isLoading());

    AdNetwork::waitForLoads();
    // The loads are done by now; the extra pause leaves time for a report that wrongly runs
    // straight from a worker to reach the journal.
    std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(journal.empty()) << "a report was handled outside a frame";
    // One frame hands out all four waiting reports, including the one from initialize, which was
    // asked for first.
    frame();
    EXPECT_FALSE(wrongThread);
    EXPECT_TRUE(inInit);
    EXPECT_EQ(journal, (std::vector<std::string>{"initialised", "interstitial loaded", "rewarded failed: No fill.",
                                                 "native loaded"}));
    frame();
    EXPECT_EQ(journal.size(), 4u) << "each report is handled once";
}

TEST_F(AdsSdkTest, ManyWorkerLoadsAllFailInOrderWithoutACrash) {
    AdNetwork::setSynchronous(false);
    AdNetwork::setLoadDelay(0ms);
    // Without rules or queued outcomes, a rate of 0 makes all 500 loads fail with NoFill.
    AdNetwork::setFillRate(0.0);
    std::vector<std::shared_ptr<InterstitialAd>> ads;
    std::vector<int> order;
    for (int i = 0; i < 500; ++i) {
        auto ad = std::make_shared<InterstitialAd>("i-" + std::to_string(i));
        // The index is copied into each handler, so the report names its own advert and not the
        // loop's last value.
        ad->OnAdFailedToLoad.add([&order, i](InterstitialAd&, const LoadAdError& e) {
            EXPECT_EQ(e.code, ErrorCode::NoFill);
            order.push_back(i);
        });
        ad->load();
        // Keeps the adverts alive until the end; reports for released ones are dropped and the
        // count would fall short.
        ads.push_back(ad);
        if (i % 50 == 0) frame();  // some arrive while others are still being asked for
    }
    AdNetwork::waitForLoads();
    // Delivers whatever the frames inside the loop did not. The order has to hold across both,
    // from 0 to 499 without a gap.
    frame();
    ASSERT_EQ(order.size(), 500u);
    // An assertion rather than an expectation, so one misplaced report ends the test instead of
    // printing hundreds of mismatches.
    for (int i = 0; i < 500; ++i) ASSERT_EQ(order[i], i);
}

// Guards against an endless frame. The handler asks again while reports are being handed out, and
// with synchronous loads the next report is ready at once. If the same frame handled it too, that
// frame would not end.
TEST_F(AdsSdkTest, NativeRequestsRepeatedFromTheFailureHandlerRunOnePerFrame) {
    AdNetwork::setFillRate(0.0);
    auto loader = AdLoader::Builder("n-0").forNativeAd().build();
    int failures = 0;
    loader->OnAdFailedToLoad.add([&](AdLoader& sender, const LoadAdError& e) {
        ++failures;
        EXPECT_EQ(e.toString(), "Code: 3, Message: No fill.");
        sender.loadAd(AdRequest{});  // the game asks again at once, without limit
    });
    loader->loadAd();
    for (int i = 0; i < 500; ++i) frame();
    EXPECT_EQ(failures, 500);
    // The first request plus one from each of the 500 failures; the last one is still waiting for
    // its report.
    EXPECT_EQ(AdNetwork::requests().size(), 501u);
}

// Ends a showing in four ways, by time or by command and by button or by controller, and compares
// the whole journal. The reward may appear only when it was earned, and it has to come before the
// closed report.
TEST_F(AdsSdkTest, RewardedReportsInOrderForEveryWayOfEndingIt) {
    // Presses the overlay's close button twice. The overlay object stays until the next frame, so
    // the second press can still be tried, and it must have no effect.
    auto clickClose = [](AdsSdkTest& t) {
        pk::SceneObject* close = t.engine.findPath("AdOverlay/Close");
        ASSERT_NE(close, nullptr);
        EXPECT_TRUE(close->get<pk::Button>()->click());
        EXPECT_FALSE(close->get<pk::Button>()->click()) << "a closed overlay cannot be pressed again";
    };
    struct Case {
        const char* name;
        std::function<void(AdsSdkTest&, std::vector<std::string>&)> end;
        bool earned;
    };
    const Case cases[] = {
        {"watched for its time with the time scale at 0, closed by its button",
         [&](AdsSdkTest& t, std::vector<std::string>& journal) {
             // Stops game time as a paused level would; the watch time has to go on counting from
             // the frames' own duration.
             pk::Time::setTimeScale(0.0);
             // These frames add up to 4.5 seconds, which must not earn the reward yet. The seven
             // that follow bring the total to 5.2, by which time it must be earned.
             for (int i = 0; i < 45; ++i) t.frame(0.1);
             EXPECT_EQ(journal.back(), "paid USD") << "nothing earned before the watch time";
             for (int i = 0; i < 7; ++i) t.frame(0.1);
             EXPECT_EQ(journal.back(), "earned coins 10");
             clickClose(t);
         },
         true},
        {"earned and closed by the controller",
         [](AdsSdkTest& t, std::vector<std::string>&) {
             EXPECT_TRUE(AdNetwork::earn());
             EXPECT_FALSE(AdNetwork::earn()) << "a showing earns once";
             t.frame();
             EXPECT_TRUE(AdNetwork::close());
             EXPECT_FALSE(AdNetwork::close());
         },
         true},
        {"closed early by its button",
         [&](AdsSdkTest& t, std::vector<std::string>&) {
             // One second of watching, short of the time needed, so closing now must leave the
             // reward out.
             for (int i = 0; i < 10; ++i) t.frame(0.1);
             clickClose(t);
         },
         false},
        {"closed early by the controller", [](AdsSdkTest&, std::vector<std::string>&) { EXPECT_TRUE(AdNetwork::close()); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdNetwork::reset();
        AdNetwork::setSynchronous(true);
        std::vector<std::string> journal;
        auto ad = loadedRewarded(journal);
        ASSERT_TRUE(ad->isLoaded());
        ad->show();
        // The advert is used up as soon as it is shown, before any report of the showing has been
        // handled.
        EXPECT_FALSE(ad->isLoaded()) << "shown at most once";
        EXPECT_EQ(AdNetwork::showing(), Format::Rewarded);
        pk::SceneObject* overlay = engine.findPath("AdOverlay");
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->get<pk::Text>()->text(), "Rewarded advert");
        // The overlay belongs to the engine's kept scene and not to the active one, which is what
        // lets it survive a scene change.
        EXPECT_EQ(overlay->scene(), &engine.keptScene());
        EXPECT_EQ(journal, std::vector<std::string>{"loaded"}) << "reports wait for a frame";
        // Hands out the opening, impression and paid reports first; the timed case relies on "paid
        // USD" being the last entry when it begins.
        frame();
        c.end(*this, journal);
        // Closing frees the screen at once, while the overlay object goes and the closed report
        // arrives with the next frame.
        EXPECT_EQ(AdNetwork::showing(), std::nullopt);
        frame();
        EXPECT_EQ(engine.findPath("AdOverlay"), nullptr);
        std::vector<std::string> expected{"loaded", "opening", "impression", "paid USD"};
        if (c.earned) expected.push_back("earned coins 10");
        expected.push_back("closed");
        EXPECT_EQ(journal, expected);
        // The first case leaves the time scale at 0, which would otherwise stay in force for the
        // cases after it.
        pk::Time::setTimeScale(1.0);
    }
}

TEST_F(AdsSdkTest, TheOverlayTakesTheGamesLookAndCountsTheRewardDown) {
    // A look as the game's screen data gives it: a headline, a reward panel with the seconds
    // left, and its own close control.
    AdNetwork::setOverlayLook(pk::Template{"AdOverlay", [](pk::SceneObject& root) {
        // The look links its headline, reward panel and countdown to the overlay component, which
        // then fills them in and switches the panel on or off.
        auto& overlay = root.add<AdOverlay>();
        overlay.headline = &pk::create("Headline", &root).add<pk::Text>();
        pk::SceneObject& reward = pk::create("Reward", &root);
        overlay.rewardPanel = &reward;
        pk::SceneObject& seconds = pk::create("Seconds", &reward);
        seconds.add<pk::Image>();
        overlay.countdown = &seconds.add<pk::Text>();
        // Not linked through a field as the other parts are; the count of children below shows
        // that the overlay uses it instead of adding its own.
        pk::create("Close", &root).add<pk::Button>();
    }});
    std::vector<std::string> journal;
    auto ad = loadedRewarded(journal);
    // Set after the load but before the show, and the countdown still starts at 2: the time is
    // taken when the advert is shown.
    AdNetwork::setWatchTime(2.0);
    ad->show();
    pk::SceneObject* overlay = engine.findPath("AdOverlay");
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->find("Headline")->get<pk::Text>()->text(), "Rewarded advert");
    EXPECT_TRUE(overlay->find("Reward")->activeSelf());
    pk::Text& seconds = *overlay->find("Reward/Seconds")->get<pk::Text>();
    EXPECT_EQ(seconds.text(), "2");
    std::vector<std::string> shown;
    // Runs 2.5 seconds against a watch time of 2, noting the text whenever it changes. Part
    // seconds are rounded up, so 1.9 left still reads "2" and 0.5 left reads "1"; once earned, the
    // text is empty.
    for (int i = 0; i < 25; ++i) {
        frame(0.1);
        if (shown.empty() || shown.back() != seconds.text()) shown.push_back(seconds.text());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"2", "1", ""})) << "never 0 before the reward";
    EXPECT_EQ(overlay->find("Reward/Seconds")->get<pk::Image>()->icon(), "tick") << "the earned reward's tick";
    // The three are the headline, the reward panel and the close control; a button added by the
    // overlay itself would make four.
    EXPECT_EQ(overlay->childCount(), 3u) << "the look's close control is used, not a second one";
    EXPECT_TRUE(overlay->find("Close")->get<pk::Button>()->click());
    EXPECT_EQ(AdNetwork::showing(), std::nullopt);

    // An interstitial has nothing to earn: no reward panel.
    frame();
    auto interstitial = std::make_shared<InterstitialAd>("i-look");
    interstitial->load();
    frame();
    interstitial->show();
    overlay = engine.findPath("AdOverlay");
    ASSERT_NE(overlay, nullptr);
    // The panel is still part of the look, so it exists for an interstitial too, but is switched
    // off.
    EXPECT_FALSE(overlay->find("Reward")->activeSelf());
    AdNetwork::close();
}

// Provokes three refusals: an advert that was not loaded, a showing made to fail, and a screen
// already taken. Each has to arrive as a report in a frame, and a loaded advert has to stay loaded
// so that it can be shown later.
TEST_F(AdsSdkTest, ShowFailuresAreReportedAndLeaveTheAdvertAsItWas) {
    std::vector<std::string> journal;
    auto interstitial = std::make_shared<InterstitialAd>("i-0");
    interstitial->OnAdFailedToShow.add([&](InterstitialAd&, const AdError& e) { journal.push_back("i: " + e.message); });
    interstitial->OnAdOpening.add([&](InterstitialAd&, const EventArgs&) { journal.push_back("i: opening"); });
    interstitial->show();  // never loaded
    EXPECT_TRUE(journal.empty());
    frame();
    EXPECT_EQ(journal, std::vector<std::string>{"i: The advert is not loaded."});
    EXPECT_EQ(AdNetwork::showing(), std::nullopt);
    EXPECT_EQ(engine.findPath("AdOverlay"), nullptr);

    auto rewarded = loadedRewarded(journal);
    // Removes the "loaded" entry written by the helper, so the next comparison sees the show's
    // reports alone.
    journal.clear();
    AdNetwork::failShow("Renderer lost");
    rewarded->show();
    frame();
    EXPECT_EQ(journal, std::vector<std::string>{"failed to show: Renderer lost"});
    // The refused show did not use the advert up; the same object is shown successfully further
    // down.
    EXPECT_TRUE(rewarded->isLoaded());
    EXPECT_EQ(engine.findPath("AdOverlay"), nullptr);

    // The failure was for one show only; a second full-screen advert meanwhile cannot show.
    journal.clear();
    interstitial->load();
    frame();
    // The first show takes the screen, so the second is refused with a message naming the format
    // that holds it.
    rewarded->show();
    interstitial->show();
    frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"opening", "impression", "paid USD",
                                                 "i: Another advert is on screen (Rewarded)."}));
    EXPECT_TRUE(interstitial->isLoaded());
    EXPECT_EQ(AdNetwork::showing(), Format::Rewarded);
}

TEST_F(AdsSdkTest, AppOpenLoadHandsOverTheAdvertOrTheError) {
    // One failure is queued for two loads, so the first gets the error and the second fills.
    AdNetwork::setNext(Format::AppOpen, Outcome::Fail, "No app-open fill");
    std::shared_ptr<AppOpenAd> loaded;
    std::vector<std::string> journal;
    auto done = [&](std::shared_ptr<AppOpenAd> ad, std::optional<AdError> error) {
        journal.push_back(error ? "error: " + error->message : std::string("advert"));
        if (ad) loaded = ad;
    };
    AppOpenAd::load("a-0", Orientation::Portrait, AdRequest{}, done);
    AppOpenAd::load("a-0", Orientation::Landscape, AdRequest::Builder().build(), done);
    EXPECT_TRUE(journal.empty());
    frame();
    ASSERT_EQ(journal, (std::vector<std::string>{"error: No app-open fill", "advert"}));
    ASSERT_NE(loaded, nullptr);
    // The two loads differ in orientation, which shows that the advert handed over belongs to the
    // second one.
    EXPECT_EQ(loaded->orientation(), Orientation::Landscape);

    journal.clear();
    loaded->OnAdDidDismissFullScreenContent.add([&](AppOpenAd&, const EventArgs&) { journal.push_back("dismissed"); });
    loaded->OnAdFailedToPresentFullScreenContent.add(
        [&](AppOpenAd&, const AdError& e) { journal.push_back("failed: " + e.message); });
    loaded->OnAdDidPresentFullScreenContent.add([&](AppOpenAd&, const EventArgs&) { journal.push_back("presented"); });
    loaded->OnAdDidRecordImpression.add([&](AppOpenAd&, const EventArgs&) { journal.push_back("impression"); });
    loaded->OnPaidEvent.add([&](AppOpenAd&, const AdValue& v) {
        journal.push_back("paid " + v.currencyCode + " " + std::to_string(v.value));
    });
    loaded->show();
    EXPECT_EQ(engine.findPath("AdOverlay")->get<pk::Text>()->text(), "App open advert");
    frame();
    EXPECT_TRUE(AdNetwork::close());
    // No frame has run since the close, so the dismissed report is still waiting; the refusal has
    // to queue up behind it.
    loaded->show();  // already shown once
    frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"presented", "impression", "paid USD 4000", "dismissed",
                                                 "failed: The advert has already been shown."}));
    const auto requests = AdNetwork::requests();
    // Showing makes no request of its own, not even the refused second time, so the list holds
    // just the two loads.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].format, Format::AppOpen);
}

TEST_F(AdsSdkTest, NativeAdvertCarriesTheNetworksAssetsAndItsRegisteredObjects) {
    NativeAssets assets;
    assets.headline = "Headline";
    assets.body = "Body";
    assets.callToAction = "Play";
    assets.advertiser = "Maker";
    assets.iconTexture = "icon.png";
    assets.adChoicesLogoTexture = "choices.png";
    AdNetwork::setNativeAssets(assets);

    auto loader = AdLoader::Builder("n-0").forNativeAd().build();
    std::shared_ptr<NativeAd> native;
    // Copies the shared pointer out of the event, which keeps the advert alive after the handler
    // returns.
    loader->OnNativeAdLoaded.add([&](AdLoader&, const NativeAdEventArgs& args) { native = args.nativeAd; });
    loader->loadAd();
    AdNetwork::setNativeAssets(NativeAssets{});  // served as they were when asked for
    frame();
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->headline(), "Headline");
    EXPECT_EQ(native->body(), "Body");
    EXPECT_EQ(native->callToAction(), "Play");
    EXPECT_EQ(native->advertiser(), "Maker");
    EXPECT_EQ(native->iconTexture(), "icon.png");
    EXPECT_EQ(native->adChoicesLogoTexture(), "choices.png");

    pk::SceneObject& headline = pk::create("Headline");
    pk::SceneObject& body = pk::create("Body");
    EXPECT_TRUE(native->registerHeadlineText(headline));
    // A second object for the same asset is added behind the first, not put in its place, and one
    // object may stand for several assets, as the headline does for the icon too.
    EXPECT_TRUE(native->registerHeadlineText(body));
    EXPECT_TRUE(native->registerIconImage(headline));
    EXPECT_EQ(native->registered(NativeAsset::Headline), (std::vector<pk::SceneObject*>{&headline, &body}));
    pk::destroy(body);
    frame();
    // After the frame the destroyed object is gone from the list while the other stays, so a
    // caller does not receive a dangling pointer.
    EXPECT_EQ(native->registered(NativeAsset::Headline), (std::vector<pk::SceneObject*>{&headline}));
    EXPECT_TRUE(native->registered(NativeAsset::Advertiser).empty());

    // A loader that asks for no format says so instead of staying silent.
    auto empty = AdLoader::Builder("n-0").build();
    int failures = 0;
    empty->OnAdFailedToLoad.add([&](AdLoader&, const LoadAdError& e) {
        EXPECT_EQ(e.code, ErrorCode::InvalidRequest);
        ++failures;
    });
    empty->loadAd();
    frame();
    EXPECT_EQ(failures, 1);
}

// Covers reports whose receiver has gone: released by its owner, destroyed, or cut off by a reset.
// After that come handlers that drop their own advert or throw. The counter runs through the test,
// so the order of the parts matters.
TEST_F(AdsSdkTest, ReportsForGoneAdvertsAndStaleReportsAreDropped) {
    AdNetwork::setSynchronous(false);
    AdNetwork::setLoadDelay(1ms);
    int calls = 0;
    // Generic parameters let the one handler fit interstitial and rewarded adverts alike; its
    // copies all add to the same counter.
    auto count = [&calls](auto&, const auto&) { ++calls; };

    auto released = std::make_shared<InterstitialAd>("i-0");
    released->OnAdLoaded.add(count);
    released->load();
    released.reset();  // the owner let go while the load was under way

    auto destroyed = std::make_shared<RewardedAd>("r-0");
    destroyed->OnAdLoaded.add(count);
    destroyed->load();
    // Here the test still holds the pointer, so it is destroy itself, not a lost owner, that has
    // to silence the report.
    destroyed->destroy();
    AdNetwork::waitForLoads();
    frame();
    EXPECT_EQ(calls, 0);

    auto beforeReset = std::make_shared<InterstitialAd>("i-1");
    beforeReset->OnAdLoaded.add(count);
    beforeReset->load();
    // Resets with a load under way. The advert is alive and has a handler, yet its report belongs
    // to the time before the reset and must not arrive.
    AdNetwork::reset();
    AdNetwork::setSynchronous(false);
    AdNetwork::waitForLoads();
    frame();
    EXPECT_EQ(calls, 0);

    // A handler that drops the last pointer to its own advert: the rest of the report still
    // runs on a live advert.
    AdNetwork::setSynchronous(true);
    auto held = std::make_shared<InterstitialAd>("i-2");
    std::string seen;
    // Clears the test's own pointer from inside the report. The second handler reads the unit id
    // through its sender, which works only if the network holds the advert until all handlers have
    // run.
    held->OnAdLoaded.add([&](InterstitialAd&, const EventArgs&) { held.reset(); });
    held->OnAdLoaded.add([&](InterstitialAd& sender, const EventArgs&) { seen = sender.unitId(); });
    held->load();
    frame();
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(seen, "i-2");

    // A handler that throws is logged; the next one still runs.
    auto throwing = std::make_shared<InterstitialAd>("i-3");
    throwing->OnAdLoaded.add([](InterstitialAd&, const EventArgs&) { throw std::runtime_error("handler broke"); });
    throwing->OnAdLoaded.add(count);
    throwing->load();
    // Placed after the load and before the frame, so the search covers what is logged while the
    // report is handled.
    std::size_t cursor = pk::Log::count();
    frame();
    // The count was still 0, so 1 means that the handler behind the throwing one ran, and ran
    // once.
    EXPECT_EQ(calls, 1);
    bool logged = false;
    for (const auto& line : pk::Log::since(cursor))
        logged |= line.level == pk::Log::Level::Error && line.text.find("handler broke") != std::string::npos;
    EXPECT_TRUE(logged);

    // Used without a shared pointer it cannot hear back, and says so.
    InterstitialAd onStack("i-4");
    cursor = pk::Log::count();
    onStack.load();
    EXPECT_TRUE(pk::Log::contains("not held by a shared pointer"));
}

TEST_F(AdsSdkTest, ReportsDuringASceneChangeFindTheirSceneObjectsGoneAndTheOverlayKept) {
    // A report handled in the frame whose first step switches scenes.
    pk::Ref<pk::SceneObject> menuCanvas(engine.find("MenuCanvas"));
    ASSERT_TRUE(menuCanvas);
    bool sawEmpty = false;
    auto interstitial = std::make_shared<InterstitialAd>("i-0");
    // The reference is copied into the handler, as a game object's handler would hold it. It must
    // read as empty rather than point at the unloaded canvas.
    interstitial->OnAdLoaded.add([&, menuCanvas](InterstitialAd&, const EventArgs&) {
        sawEmpty = !menuCanvas;
        if (menuCanvas) menuCanvas->name = "touched";
    });
    interstitial->load();
    // Only asks for the change. The frame switches scenes first and hands out reports afterwards,
    // so the handler meets a canvas that is already gone.
    engine.loadScene("Level");
    frame();
    EXPECT_EQ(engine.activeSceneName(), "Level");
    EXPECT_TRUE(sawEmpty);

    // The overlay shown in one scene survives the load of another and still closes it.
    std::vector<std::string> journal;
    auto rewarded = loadedRewarded(journal);
    rewarded->show();
    engine.loadScene("Menu");
    frame();
    engine.loadSceneAsync("Level");
    // The asynchronous load needs several frames to finish; six are allowed before the scene's
    // name is checked.
    for (int i = 0; i < 6; ++i) frame();
    EXPECT_EQ(engine.activeSceneName(), "Level");
    EXPECT_EQ(AdNetwork::showing(), Format::Rewarded);
    // Looked up after both scene changes, so finding it shows that the overlay outlived them, and
    // its button has to close the showing still.
    pk::SceneObject* close = engine.findPath("AdOverlay/Close");
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->get<pk::Button>()->click());
    frame();
    EXPECT_EQ(journal.back(), "closed");

    // The closed report reaches a game object that died with the scene: its Ref reads empty.
    auto next = loadedRewarded(journal);
    // Taken while "Level" is active, so the change back to "Menu" below destroys its target.
    pk::Ref<pk::SceneObject> levelCanvas(engine.find("LevelCanvas"));
    ASSERT_TRUE(levelCanvas);
    bool closedSawEmpty = false;
    next->OnAdClosed.add([&, levelCanvas](RewardedAd&, const EventArgs&) { closedSawEmpty = !levelCanvas; });
    next->show();
    frame();
    EXPECT_TRUE(AdNetwork::close());
    // The close is already queued when the change is asked for; the next frame unloads the canvas
    // and then delivers the report, whose handler has to find the reference empty.
    engine.loadScene("Menu");
    frame();
    EXPECT_TRUE(closedSawEmpty);
}
