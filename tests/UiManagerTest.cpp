// The level flow: what a decided level stores, when its screen opens, and the ways out.
#include "platform/localization/LocalizationSettings.h"
#include "LevelRigFixture.h"

namespace {

// Plays the end of a level without driving it: a test writes progress to the store, launches a
// level by scene number, and calls the flow's methods directly, GameOver for a result and Replay,
// BackToMenu or NextLevel to leave. It then compares the store, the cached DataManager fields, the
// advert count, the sounds and the active scene. The store is filled before the launch so that the
// level opens with that progress. Screens and loads that come later are reached with step() and
// runSeconds().
class UiManagerTest : public LevelRigFixture {};

TEST_F(UiManagerTest, StartResetsTheFlagsAndShowsTheChosenTurnControls) {
    launchLevel(3);
    EXPECT_FALSE(flow().gameOver);
    EXPECT_EQ(flow().coinsEarned, 0);
    EXPECT_TRUE(engine->findPath("Canvas/Steering")->activeSelf()) << "\"Str\" shows the wheel";
    EXPECT_FALSE(engine->findPath("Canvas/TurnButtons")->activeSelf());
    EXPECT_FALSE(win().activeSelf());
    EXPECT_FALSE(lose().activeSelf());
}

TEST_F(UiManagerTest, ResultRulesTable) {
    // A main win raises HL to the level after the one won, never lowers it and stops at 30: level
    // 7 with HL 2 gives 8, level 5 with HL 9 stays 9. Practice wins do the same for PL, up to 12,
    // but pay no coins. The advert count starts at 5 and only the losses take one off.
    const struct {
        const char* what;
        int index;
        bool practice;
        bool win;
        int hl, pl;                  // stored before
        int hlAfter, plAfter;        // stored after
        int coinsGained;
        int adCountAfter;
    } cases[] = {
        {"main win unlocks the next", 5, false, true, 5, 1, 6, 1, 10, 5},
        {"main win again only pays", 5, false, true, 9, 1, 9, 1, 10, 5},
        {"main win of a locked level", 7, false, true, 2, 1, 8, 1, 10, 5},
        {"last main level pays, no unlock", 30, false, true, 30, 1, 30, 1, 10, 5},
        {"last main level won from below unlocks it, not one past", 30, false, true, 12, 1, 30, 1, 10, 5},
        {"practice win unlocks the next", 34, true, true, 4, 3, 4, 4, 0, 5},
        {"practice win behind PL", 34, true, true, 4, 7, 4, 7, 0, 5},
        {"last practice win keeps PL", kLastPractice, true, true, 4, 12, 4, 12, 0, 5},
        {"loss stores nothing", 5, false, false, 5, 3, 5, 3, 0, 4},
        {"practice loss stores nothing", 34, true, false, 5, 3, 5, 3, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store->setInt("HL", c.hl);
        store->setInt("PL", c.pl);
        store->setInt("Coins", 1000);
        launchLevel(c.index, c.practice);
        flow().GameOver(c.win);
        EXPECT_TRUE(flow().gameOver);
        EXPECT_EQ(store->getInt("HL"), c.hlAfter);
        EXPECT_EQ(store->getInt("PL"), c.plAfter);
        EXPECT_EQ(store->getInt("Coins"), 1000 + c.coinsGained);
        EXPECT_EQ(flow().coinsEarned, c.coinsGained);
        // The store and the cached copy are checked separately, because a result that was saved
        // but not reloaded would leave the old coin count in the running game.
        EXPECT_EQ(DataManager::Instance->coinsCount, 1000 + c.coinsGained) << "cached fields reloaded";
        EXPECT_EQ(AdsManager::Instance->adDisplayCount, c.adCountAfter);
        EXPECT_TRUE(played(effects(), c.win ? "Win" : "gameOver"));
        // No frame has run since GameOver, so the win screen must have been opened inside the call
        // itself.
        EXPECT_EQ(win().activeSelf(), c.win) << "the win screen opens in the same frame";
        EXPECT_FALSE(lose().activeSelf()) << "the lose screen waits";
    }
}

TEST_F(UiManagerTest, EveryCallHidesTheControlsAndSilencesTheCarButOnlyTheFirstDecides) {
    // All four pairs of results are tried, since a win after a loss could pay or unlock by
    // mistake, and a loss after a win could still count toward an advert.
    for (bool first : {true, false}) {
        for (bool second : {true, false}) {
            SCOPED_TRACE(testing::Message() << "first " << first << " second " << second);
            store->setInt("HL", 5);
            store->setInt("Coins", 40);
            launchLevel(5);
            auto& rhs = *CanvasHeader::Instance->RHSC;
            EXPECT_TRUE(rhs.activeSelf());
            flow().GameOver(first);
            EXPECT_FALSE(rhs.activeSelf());
            EXPECT_FLOAT_EQ(kestrel(), -80.0f);
            // Two seconds outlast the 1.5 s delay of the lose screen, so the first result is
            // completely finished before the second call.
            runSeconds(2.0);

            const int coins = store->getInt("Coins"), hl = store->getInt("HL");
            const int ads = AdsManager::Instance->adDisplayCount, earned = flow().coinsEarned;
            // The visible effects of the first call are undone here: controls shown, car volume
            // back at 0, sound history emptied, both screens hidden. Whatever is found changed
            // afterwards must therefore come from the second call.
            CanvasHeader::Instance->RHSC->setActive(true);
            CanvasHeader::Instance->LHSC->setActive(true);
            AudioManager::Instance->Kestrel_Audio->setFloat("KestrelVolume", 0.0f);
            effects().clearHistory();
            win().setActive(false);
            lose().setActive(false);

            flow().GameOver(second);
            EXPECT_FALSE(CanvasHeader::Instance->RHSC->activeSelf());
            EXPECT_FALSE(CanvasHeader::Instance->LHSC->activeSelf());
            EXPECT_FLOAT_EQ(kestrel(), -80.0f);
            // Waits out the lose screen's delay once more, or a wrongly started second screen
            // would go unnoticed.
            runSeconds(2.0);
            EXPECT_FALSE(played(effects(), "Win") || played(effects(), "gameOver")) << "no second result sound";
            EXPECT_EQ(store->getInt("Coins"), coins);
            EXPECT_EQ(store->getInt("HL"), hl);
            EXPECT_EQ(AdsManager::Instance->adDisplayCount, ads);
            EXPECT_EQ(flow().coinsEarned, earned);
            EXPECT_FALSE(win().activeSelf()) << "no second screen";
            EXPECT_FALSE(lose().activeSelf()) << "no second screen";
        }
    }
}

TEST_F(UiManagerTest, LoseScreenOpensAfterOneAndAHalfSecondsWithTheOptionsWhenNoOfferIsPossible) {
    launchLevel(4);
    flow().GameOver(false);
    // 1.45 s and then 0.1 s more put the two checks on either side of the 1.5 s delay.
    runSeconds(1.45);
    EXPECT_FALSE(lose().activeSelf());
    runSeconds(0.1);
    ASSERT_TRUE(lose().activeSelf());
    EXPECT_FALSE(loseChild(1));
    EXPECT_TRUE(loseChild(2));
    EXPECT_FALSE(loseChild(3));
    EXPECT_TRUE(lose().get<GameLose>()->counting()) << "no offer to wait for: the count-up runs";
}

TEST_F(UiManagerTest, FiveLossesBringTheInterstitialOnTheNextReplayOrMenu) {
    using pk::ads::AdNetwork;
    for (bool toMenu : {false, true}) {
        SCOPED_TRACE(toMenu ? "back to menu" : "replay");
        // Set before the launch, so that the advert requested while the level starts is filled and
        // ready.
        fillInterstitial = true;
        launchLevel(6);
        ASSERT_TRUE(AdsManager::Instance->IsInterstitialLoaded());
        EXPECT_EQ(AdsManager::Instance->adDisplayCount, 5);
        // The count runs 4, 3, 2, 1, 0. The first four losses are followed by a replay with no
        // advert; the fifth leaves the loop before its replay, so that the way out under test is
        // the one that meets the count of 0.
        for (int loss = 1; loss <= 5; ++loss) {
            flow().GameOver(false);
            EXPECT_EQ(AdsManager::Instance->adDisplayCount, 5 - loss);
            if (loss == 5) break;
            flow().Replay();
            EXPECT_FALSE(AdNetwork::showing()) << "loss " << loss << ": no advert yet";
            step(2);
            EXPECT_EQ(engine->activeSceneIndex(), 6);
        }
        // Taken before leaving, because BackToMenu destroys the ads manager when the frame ends;
        // the count is read through it before any step runs.
        const pk::Ref<AdsManager> ads = AdsManager::Instance;
        if (toMenu)
            flow().BackToMenu();
        else
            flow().Replay();
        EXPECT_EQ(AdNetwork::showing(), pk::ads::Format::Interstitial);
        EXPECT_EQ(ads->adDisplayCount, 5) << "reset with the interstitial";
        // The advert is closed so that the second pass, which expects none during its first four
        // losses, starts with nothing showing.
        AdNetwork::close();
        step(2);
    }
}

TEST_F(UiManagerTest, NextLevelAlwaysShowsALoadedInterstitial) {
    fillInterstitial = true;
    launchLevel(6);
    // At 5 the replay and menu rule would not show anything yet, so an advert here can only come
    // from NextLevel's own rule.
    ASSERT_EQ(AdsManager::Instance->adDisplayCount, 5);
    flow().NextLevel();
    EXPECT_EQ(pk::ads::AdNetwork::showing(), pk::ads::Format::Interstitial);
    EXPECT_EQ(AdsManager::Instance->adDisplayCount, 5) << "the count is the replay and menu rule's only";
}

TEST_F(UiManagerTest, WinsDoNotCountTowardTheInterstitial) {
    store->setInt("HL", 30);
    launchLevel(6);
    // Six wins are one more than the five losses that would bring an advert, so a win counted by
    // mistake would show in the final number.
    for (int i = 0; i < 6; ++i) {
        flow().GameOver(true);
        flow().Replay();
        step(2);
    }
    EXPECT_EQ(AdsManager::Instance->adDisplayCount, 5);
}

TEST_F(UiManagerTest, WaysOutReportTheirEventAndLoad) {
    // Leaving reports the scene number, except that NextLevel on the practice path reports the
    // practice number, 35 - 31 = 4. The wait is 0.05 s for ways that load at once and 2.2 s for
    // NextLevel with its two-second delay.
    const struct {
        const char* what;
        int index;
        bool practice;
        void (UiManager::*way)();
        const char* event;
        const char* content;
        std::int64_t number;
        int sceneAfter;
        double wait;
    } cases[] = {
        {"replay main", 5, false, &UiManager::Replay, "level_start", "Replay", 5, 5, 0.05},
        {"replay practice", 35, true, &UiManager::Replay, "level_start", "Replay", 35, 35, 0.05},
        {"back button replays", 8, false, &UiManager::BackBtn, "level_start", "Replay", 8, 8, 0.05},
        {"menu from main", 5, false, &UiManager::BackToMenu, "level_end", "BackToManu", 5, kMainMenu, 0.05},
        {"menu from practice", 35, true, &UiManager::BackToMenu, "level_end", "BackToManu", 35, kMainMenu, 0.05},
        {"next main", 5, false, &UiManager::NextLevel, "level_up", "NextLevelButton", 5, 6, 2.2},
        {"next practice", 35, true, &UiManager::NextLevel, "level_up", "NextLevelButton(P)", 4, 36, 2.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // HL 2 lies below all the levels in the table, so an unlock made on the way out would
        // raise it and be noticed.
        store->setInt("HL", 2);
        launchLevel(c.index, c.practice);
        (flow().*c.way)();
        auto events = sent();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].name, c.event);
        EXPECT_EQ(events[0].content, c.content);
        EXPECT_EQ(events[0].level, c.number);
        runSeconds(c.wait);
        EXPECT_EQ(engine->activeSceneIndex(), c.sceneAfter);
        EXPECT_EQ(store->getInt("HL"), 2) << "leaving never unlocks";
    }
}

TEST_F(UiManagerTest, BackToMenuDestroysTheProgressStoreAndTheAdsManager) {
    launchLevel(5);
    flow().BackToMenu();
    EXPECT_TRUE(DataManager::Instance) << "still there for the rest of the frame";
    // Destruction takes effect when the frame ends, so a single step separates the two states.
    // Both the progress store and the ads manager go on this path, while Escape removes only the
    // store.
    step(1);
    EXPECT_FALSE(DataManager::Instance);
    EXPECT_FALSE(AdsManager::Instance);
    EXPECT_TRUE(AudioManager::Instance) << "the sound player stays";
    EXPECT_EQ(engine->activeSceneName(), "MainMenu");
}

TEST_F(UiManagerTest, NextLevelWaitsTwoSecondsThenLoadsAsynchronously) {
    store->setInt("HL", 3);
    launchLevel(9);
    flow().NextLevel();
    // The target is fixed as soon as the button is pressed, so the panel can name level 10 while
    // level 9 is still the active scene.
    EXPECT_EQ(flow().pendingLevel(), 10);
    EXPECT_EQ(text("Canvas/LevelLoading/Target").text(),
              pk::loc::LocalizationSettings::current().text(scenes::loadingTargets()[10]));
    runSeconds(1.95);
    EXPECT_EQ(engine->activeSceneIndex(), 9) << "2 s before the load starts";
    runSeconds(0.2);
    EXPECT_EQ(engine->activeSceneIndex(), 10);
    EXPECT_EQ(store->getInt("HL"), 3) << "a locked level is played, not unlocked";
}

TEST_F(UiManagerTest, NextLevelTargets) {
    // The target is normally the next scene. The last practice level has no successor, so it leads
    // to the main path at the highest unlocked level, HL 7, clears practice and picks the newest
    // car: UnlC 3 gives SC 2.
    const struct {
        const char* what;
        int index;
        bool practice;
        int hl, unlockedCars;
        int target;
        bool practiceAfter;
        int scAfter;  // -1: untouched
        std::string loadingText;
    } cases[] = {
        {"main", 12, false, 20, 2, 13, false, -1, scenes::loadingTargets()[13]},
        {"after the last main level", 30, false, 30, 2, kLevelsEnd, false, -1, scenes::loadingTargets()[31]},
        {"practice", 36, true, 20, 2, 37, true, -1, "Improve Your Skills"},
        {"last practice goes to main mode at HL", kLastPractice, true, 7, 3, 7, false, 2, scenes::loadingTargets()[7]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store->setInt("HL", c.hl);
        store->setInt("UnlC", c.unlockedCars);
        // Starting from 0 makes a changed car visible: the rows marked -1 must still read 0
        // afterwards.
        store->setInt("SC", 0);
        launchLevel(c.index, c.practice);
        flow().NextLevel();
        EXPECT_EQ(flow().pendingLevel(), c.target);
        EXPECT_EQ(DataManager::Instance->practice, c.practiceAfter);
        EXPECT_EQ(store->getInt("SC"), c.scAfter < 0 ? 0 : c.scAfter);
        if (c.scAfter >= 0) {
            EXPECT_EQ(DataManager::Instance->selectedcar, c.scAfter) << "cached fields reloaded";
        }
        EXPECT_EQ(text("Canvas/LevelLoading/Target").text(), pk::loc::LocalizationSettings::current().text(c.loadingText));
        runSeconds(2.2);
        EXPECT_EQ(engine->activeSceneIndex(), c.target);
    }
}

TEST_F(UiManagerTest, EscapeLeavesForTheMenuWithoutAdvertOrEvent) {
    launchLevel(5);
    // 0 is the count at which BackToMenu would bring an advert, so this is the state where Escape
    // could wrongly apply the same rule.
    AdsManager::Instance->adDisplayCount = 0;
    pk::Input::setKey("escape", true);
    // The key stays down over both steps: the sound is checked after the first, and the menu must
    // be the active scene after the second.
    step(1);
    EXPECT_TRUE(played(interfaceSource(), "backButtonSound"));
    step(1);
    pk::Input::setKey("escape", false);
    EXPECT_EQ(engine->activeSceneName(), "MainMenu");
    EXPECT_FALSE(DataManager::Instance);
    EXPECT_TRUE(AdsManager::Instance) << "only the progress store goes";
    EXPECT_EQ(AdsManager::Instance->adDisplayCount, 0) << "no interstitial rule on this path";
    EXPECT_TRUE(sent().empty());
}

TEST_F(UiManagerTest, NextLevelWithoutALoadingPanelStillLoads) {
    launchLevel(5);
    // Dropping the reference stands for a level whose scene has no loading panel. NextLevel must
    // log that and still load after the usual wait.
    flow().LevelLoading.reset();
    // Emptied just before the call, so that the message found below was logged by NextLevel and
    // not during the launch.
    pk::Log::clear();
    flow().NextLevel();
    EXPECT_TRUE(pk::Log::contains("no loading panel"));
    runSeconds(2.2);
    EXPECT_EQ(engine->activeSceneIndex(), 6);
}

}  // namespace
