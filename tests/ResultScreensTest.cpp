// The win and lose screens: labels, the coin count-up per physics step, the new-car offer,
// the reward button and the ways on.
#include "HeardTest.h"
#include "LevelRigFixture.h"
#include "platform/anim/Animator.h"
#include "platform/localization/LocalizationSettings.h"
#include "scenes/SplashScene.h"

namespace {

// Tests that read the count after an exact number of frames rely on this length: step(21, kStep)
// has to mean 21 increments of the count.
constexpr double kStep = 0.02;  // one physics step per frame

// Tests write the stored coins and progress first, then launch a level, end it through
// flow().GameOver and step frames while reading the labels. The store has to be filled before
// launchLevel for the run to start from those values.
class ResultScreensTest : public LevelRigFixture {
protected:
    void SetUp() override {
        LevelRigFixture::SetUp();
        store->setFloat("sVol", 1.0f);  // the coin sound plays
    }
    // Looked up on each call rather than kept, because several tests launch a level more than once
    // and the screen then belongs to the newly launched one.
    GameWin& gameWin() { return *win().get<GameWin>(); }
    GameLose& gameLose() { return *lose().get<GameLose>(); }
    std::string winText(const char* name) { return text(std::string("Canvas/WinScreen/Panel/") + name).text(); }
    // Reaches labels inside the options part only. The lose screen's level number sits under
    // Header, so LevelLabels reads it by its full path.
    std::string loseText(const char* name) { return text(std::string("Canvas/LoseScreen/ResultOptions/") + name).text(); }
};

// The step depends on the final balance, not on the number shown so far. The cases stand on both
// sides of each change: 99 gives 1 and 100 gives 5, 499 gives 5 and 500 gives 10, 999 gives 10 and
// 1000 gives 20, which then holds for the largest balance.
TEST(CountUp, StepFollowsTheBalance) {
    const struct {
        int balance, step;
    } cases[] = {{0, 1}, {99, 1}, {100, 5}, {499, 5}, {500, 10}, {999, 10}, {1000, 20}, {99'614'720, 20}};
    for (auto c : cases) EXPECT_EQ(GameWin::countStep(c.balance), c.step) << c.balance;
}

TEST_F(ResultScreensTest, LevelLabels) {
    // Practice levels sit after the main ones in the scene list but are numbered from their own
    // start: index 34 reads 03, which is 34 - 31. Numbers are padded to two digits.
    const struct {
        int index;
        bool practice;
        const char* label;
    } cases[] = {{5, false, "LEVEL  05"}, {12, false, "LEVEL  12"}, {34, true, "LEVEL  03"}, {kLastPractice, true, "LEVEL  12"}};
    for (auto c : cases) {
        SCOPED_TRACE(c.index);
        launchLevel(c.index, c.practice);
        flow().GameOver(true);
        step(1, kStep);
        EXPECT_EQ(winText("LevelNum"), c.label);
        // Switched on by hand, since the run has already ended in a win; this also avoids the lose
        // screen's delay of 1.5 s.
        lose().setActive(true);
        step(1, kStep);
        EXPECT_EQ(text("Canvas/LoseScreen/Header/LevelNum").text(), c.label);
    }
}

TEST_F(ResultScreensTest, MainWinCountsBothTotalsOnePerStepThenSettles) {
    store->setInt("HL", 30);
    // The win pays 10, so the balance to reach is 50. That is below 100, so the total climbs by 1
    // a step and needs exactly 50 steps.
    store->setInt("Coins", 40);
    launchLevel(5);
    flow().GameOver(true);
    auto& sound = *gameWin().audioSource;
    EXPECT_TRUE(sound.isClipPlaying()) << "the coin sound starts with the screen";
    for (int k = 1; k <= 50; ++k) {
        step(1, kStep);
        ASSERT_EQ(winText("TotalCoins"), std::to_string(k)) << "step " << k;
        // Both numbers climb together, but the earned one stops at its own end: at step 10 both
        // read 10, at step 11 the total reads 11 and the earned coins still 10.
        ASSERT_EQ(winText("EarnedCoins"), std::to_string(std::min(k, 10))) << "step " << k;
        ASSERT_TRUE(sound.isClipPlaying()) << "step " << k;
    }
    // Step 50 shows the final total with the sound still on. It takes one step more to find the
    // count complete and stop the clip, without changing either number.
    step(1, kStep);
    EXPECT_FALSE(sound.isClipPlaying());
    EXPECT_EQ(winText("TotalCoins"), "50");
    EXPECT_EQ(winText("EarnedCoins"), "10");
}

// Heard: the coins tick at the clip's own pace (ten a second) for as long as the count
// runs, not once per step, and fall silent when it settles.
TEST_F(ResultScreensTest, CoinTicksKeepASteadyPaceHoweverLongTheCountRuns) {
    store->setInt("HL", 30);
    store->setInt("Coins", 1990);  // 2000 after the win: a long count
    launchLevel(5);
    // Made before the run ends, so that it is already listening when the coin sound starts with
    // the screen.
    Ear ear(*engine);
    flow().GameOver(true);
    effects().mute = true;  // the win's sting aside, only the coins
    const double from = ear.now();
    auto& sound = *gameWin().audioSource;
    // A balance of 2000 climbs by 20 a step: 100 steps of 0.02 s, about 2 s, which is why more
    // than 1.8 s is asked for below. The limit of 600 frames ends the loop even if the sound never
    // stops.
    for (int i = 0; i < 600 && sound.isClipPlaying(); ++i) ear.frame(kStep);
    const double counted = ear.now() - from;
    ASSERT_GT(counted, 1.8);
    // Half a second more is recorded after the count settles, so that a tick sounding too late
    // would be caught by the last check.
    ear.frames(0.5, kStep);
    constexpr double kWindow = 0.01;
    std::vector<double> level;
    // The recording is cut into windows of 10 ms and the strength of the coin's tone is measured
    // in each, giving a curve in which every tick is a peak.
    for (double t = from; t + kWindow <= ear.now(); t += kWindow) level.push_back(ear.tone(1975.5, t, t + kWindow));
    // The threshold is a share of the loudest window, so the result does not hang on the absolute
    // volume.
    const double loudest = *std::max_element(level.begin(), level.end());
    std::vector<double> ticks;
    // A tick is counted where the level rises through 30% of the loudest, so one that lasts
    // several windows counts once. Its time is the window's index times 0.01 s, measured from the
    // same start as the counted time.
    for (std::size_t i = 1; i < level.size(); ++i)
        if (level[i] > 0.3 * loudest && level[i - 1] <= 0.3 * loudest) ticks.push_back(double(i) * kWindow);
    // Two seconds at ten a second give about 20 ticks. Stopping here on too few also keeps
    // ticks.back() below from reading an empty list.
    ASSERT_GT(ticks.size(), 16u);
    // Tick times are known only to a 10 ms window, so the tolerance of 15 ms has to stay wider
    // than one window.
    for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i] - ticks[i - 1], 0.1, 0.015) << "tick " << i;
    EXPECT_LT(ticks.back(), counted + 0.05) << "silent once settled";
}

TEST_F(ResultScreensTest, LastBalanceStepOvershootIsCorrected) {
    store->setInt("HL", 30);
    store->setInt("Coins", 93);  // 103 after the win: steps of 5
    launchLevel(5);
    flow().GameOver(true);
    // The step of 5 comes from the final 103: after 20 steps the label reads 100, and the 21st
    // takes it to 105, past the balance. The overshoot is visible for one step, until the next one
    // writes the true total.
    step(21, kStep);
    EXPECT_EQ(winText("TotalCoins"), "105");
    step(1, kStep);
    EXPECT_EQ(winText("TotalCoins"), "103");
}

TEST_F(ResultScreensTest, FirstRunBalanceClimbsByTwenty) {
    store->deleteKey("HC");  // a first run: 99,614,720 coins
    launchLevel(5);
    flow().GameOver(true);
    ASSERT_EQ(store->getInt("Coins"), DataManager::kFirstRunCoins + 10);
    // At 20 a step the whole balance would take almost five million steps, so after 300 the count
    // is still climbing and the coin sound still on.
    step(300, kStep);
    EXPECT_EQ(winText("TotalCoins"), std::to_string(300 * 20));
    EXPECT_TRUE(gameWin().audioSource->isClipPlaying());
}

TEST_F(ResultScreensTest, PracticeWinEarnsNothingAndHidesTheRewardButton) {
    store->setInt("Coins", 30);
    launchLevel(35, true);
    flow().GameOver(true);
    // A total of 30 climbs by 1 and is reached at step 30; 40 steps leave room for it to settle.
    step(40, kStep);
    EXPECT_EQ(winText("EarnedCoins"), "0");
    EXPECT_EQ(winText("TotalCoins"), "30");
    EXPECT_FALSE(gameWin().RewardBtn->activeSelf());
}

TEST_F(ResultScreensTest, RewardButtonHidesWhenPressedAndReturnsWithTheNextAdvert) {
    using pk::ads::AdNetwork;
    // Set before the launch, so that a rewarded advert is already loaded when the win screen
    // decides whether to show the button.
    fillRewarded = true;
    store->setInt("HL", 30);
    store->setInt("Coins", 40);
    launchLevel(5);
    flow().GameOver(true);
    step(1, kStep);
    pk::SceneObject& button = *gameWin().RewardBtn;
    ASSERT_TRUE(button.activeSelf()) << "a rewarded advert is loaded";
    ASSERT_TRUE(press("Canvas/WinScreen/Panel/RewardBtn"));
    EXPECT_FALSE(button.activeSelf());
    EXPECT_TRUE(AdsManager::Instance->coinsReward);
    EXPECT_EQ(AdNetwork::showing(), pk::ads::Format::Rewarded);
    // Pressing the button reports twice, in this order: the request for the advert, then the
    // impression, which carries the button's name and the level.
    auto events = sent();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].content, "ShowCoinAd");
    EXPECT_EQ(events[1].name, "ad_impression");
    EXPECT_EQ(events[1].content, "CoinDoubledButton");
    EXPECT_EQ(events[1].level, 5);
    step(5, kStep);
    EXPECT_FALSE(button.activeSelf()) << "hidden while the reward flag is set";

    AdNetwork::setNext(pk::ads::Format::Rewarded, AdNetwork::Outcome::Fill);  // the next advert fills
    // The reward is earned before the advert is closed. It doubles the win's 10 coins to 20, which
    // makes the balance 40 + 20 = 60.
    ASSERT_TRUE(AdNetwork::earn());
    ASSERT_TRUE(AdNetwork::close());
    step(3, kStep);
    EXPECT_EQ(flow().coinsEarned, 20);
    EXPECT_TRUE(AdsManager::Instance->IsRewardedLoaded());
    EXPECT_TRUE(button.activeSelf()) << "flag cleared and an advert loaded: offered again";
    // Steps of 1 reach 60 within these 80 frames, however far the count had come while the advert
    // was showing.
    step(80, kStep);
    EXPECT_EQ(winText("TotalCoins"), "60") << "the count-up went on to the new balance";
    EXPECT_EQ(winText("EarnedCoins"), "20");
}

TEST_F(ResultScreensTest, NewCarOfferAtItsThreshold) {
    // The second car is offered from 250 coins, the third from 500 and the fourth from 1000; with
    // four owned nothing is left to offer. The cases one coin short show that the limit itself is
    // included.
    const struct {
        int owned, balanceAfterWin;
        const char* offer;  // nullptr: none
    } cases[] = {{1, 249, nullptr}, {1, 250, "UnlockCar2"}, {2, 499, nullptr}, {2, 500, "UnlockCar3"},
                 {3, 1000, "UnlockCar4"}, {3, 999, nullptr}, {4, 100'000, nullptr}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.owned << " cars, " << c.balanceAfterWin << " coins");
        store->setInt("HL", 30);
        store->setInt("UnlC", c.owned);
        // The win adds 10 before the offer is judged, so 240 stored becomes 250 and brings the
        // offer. It is stored anew each round because the last win changed it.
        store->setInt("Coins", c.balanceAfterWin - 10);
        launchLevel(5);
        flow().GameOver(true);
        step(1, kStep);
        pk::SceneObject& holder = *engine->findPath("Canvas/WinScreen/CarOffer");
        ASSERT_EQ(holder.childCount(), c.offer ? 1u : 0u);
        if (c.offer) {
            EXPECT_EQ(holder.child(0).name, c.offer);
        }
    }
}

TEST_F(ResultScreensTest, NewCarOfferTakesThePlayerToTheCarSelection) {
    store->setInt("HL", 30);
    store->setInt("Coins", 300);
    launchLevel(5);
    flow().GameOver(true);
    step(1, kStep);
    ASSERT_TRUE(press("Canvas/WinScreen/CarOffer/UnlockCar2/Get"));
    // The flag is set by the press itself, one frame before the menu scene is the active one.
    EXPECT_TRUE(DataManager::Instance->BackForCarBuy);
    step(1);
    EXPECT_EQ(engine->activeSceneName(), "MainMenu");
}

TEST_F(ResultScreensTest, LoseCountUpSetsTheEarnedTextOnlyWhenTheBalanceSettles) {
    store->setInt("Coins", 40);
    launchLevel(5);
    flow().GameOver(false);
    // The lose screen waits 1.5 s after the run ends. This stops one frame short of it, at 1.48 s,
    // and the two frames that follow take it to 1.52 s.
    runSeconds(1.5 - kStep, kStep);
    EXPECT_FALSE(lose().activeSelf());
    step(2, kStep);
    ASSERT_TRUE(loseChild(2));
    EXPECT_TRUE(gameLose().counting());
    EXPECT_TRUE(gameLose().audioSource->isClipPlaying());
    // Unlike the win screen, this one leaves the earned text empty until the total is reached.
    // With 40 coins and steps of 1 the count is still running after these 38 frames and settles
    // within the next 3.
    step(38, kStep);
    EXPECT_EQ(loseText("EarnedCoins"), "") << "untouched while the balance climbs";
    EXPECT_NE(loseText("TotalCoins"), "");
    step(3, kStep);
    EXPECT_EQ(loseText("TotalCoins"), "40");
    EXPECT_EQ(loseText("EarnedCoins"), "0");
    EXPECT_FALSE(gameLose().audioSource->isClipPlaying());
}

TEST_F(ResultScreensTest, LoseCoinAnimRestartsFromZero) {
    store->setInt("Coins", 400);
    launchLevel(5);
    flow().GameOver(false);
    // The screen has been up for about half a second by then, so the balance has climbed some way
    // but is well short of 400.
    runSeconds(2.0, kStep);
    EXPECT_GT(gameLose().shownBalance(), 0);
    // The reset takes effect within the call, before another frame runs. The next step then shows
    // 5, the step for a balance of 400.
    gameLose().coinAnim();
    EXPECT_EQ(gameLose().shownBalance(), 0);
    step(1, kStep);
    EXPECT_EQ(loseText("TotalCoins"), "5");
}

TEST_F(ResultScreensTest, StartCountOnlyWithTheOptionsShown) {
    launchLevel(5);
    lose().setActive(true);
    // Child 2 holds the options and child 3 the offer. The lose screen's startCount looks at the
    // options and does nothing while they are hidden.
    lose().child(2).setActive(false);
    lose().child(3).setActive(true);
    auto* animator = lose().get<pk::Animator>();
    gameLose().startCount();
    EXPECT_FALSE(animator->isTriggerSet("StartCount")) << "offer shown: nothing";
    lose().child(2).setActive(true);
    gameLose().startCount();
    EXPECT_TRUE(animator->isTriggerSet("StartCount"));
    flow().GameOver(true);
    gameWin().startCount();
    EXPECT_TRUE(win().get<pk::Animator>()->isTriggerSet("StartCount"));
}

TEST_F(ResultScreensTest, WaysOnFromTheWinScreen) {
    const struct {
        const char* button;
        int sceneAfter;
        double wait;
    } cases[] = {{"Next", 6, 2.2}, {"Replay", 5, 0.05}, {"Menu", kMainMenu, 0.05}};
    for (auto c : cases) {
        SCOPED_TRACE(c.button);
        store->setInt("HL", 30);
        launchLevel(5);
        flow().GameOver(true);
        step(1);
        // Forgets earlier sounds, so that the click found below belongs to this press.
        interfaceSource().clearHistory();
        // Keeps hold of the panel the scene came with, because Next puts a new one in
        // flow().LevelLoading and the two have to be compared.
        pk::Ref<pk::SceneObject> sceneSet = flow().LevelLoading;
        ASSERT_TRUE(press(std::string("Canvas/WinScreen/Panel/") + c.button));
        EXPECT_TRUE(played(interfaceSource(), "buttonclick"));
        if (std::string(c.button) == "Next") {
            EXPECT_FALSE(gameWin().audioSource->isClipPlaying()) << "the coin sound stops";
            ASSERT_TRUE(flow().LevelLoading);
            EXPECT_NE(flow().LevelLoading.get(), sceneSet.get()) << "a fresh panel";
            EXPECT_EQ(flow().LevelLoading->parent()->name, "Canvas");
            EXPECT_TRUE(flow().LevelLoading->activeInHierarchy());
            EXPECT_EQ(flow().LevelLoading->get<LoadingScreen>()->TargetsText->text(),
                      pk::loc::LocalizationSettings::current().text(scenes::loadingTargets()[6]));
        }
        // Next keeps its loading panel up for a while, hence 2.2 s; Replay and Menu change scene
        // almost at once.
        runSeconds(c.wait);
        EXPECT_EQ(engine->activeSceneIndex(), c.sceneAfter);
    }
}

TEST_F(ResultScreensTest, WaysOnFromTheLoseScreen) {
    const struct {
        const char* button;
        int sceneAfter;
        double wait;
    } cases[] = {{"Next", 6, 2.2}, {"Replay", 5, 0.05}, {"Menu", kMainMenu, 0.05}};
    for (auto c : cases) {
        SCOPED_TRACE(c.button);
        store->setInt("HL", 1);
        launchLevel(5);
        flow().GameOver(false);
        // Past the 1.5 s delay, so the options and their buttons are showing.
        runSeconds(1.6);
        interfaceSource().clearHistory();
        pk::Ref<pk::SceneObject> sceneSet = flow().LevelLoading;
        ASSERT_TRUE(press(std::string("Canvas/LoseScreen/ResultOptions/") + c.button));
        EXPECT_TRUE(played(interfaceSource(), "buttonclick"));
        EXPECT_EQ(flow().LevelLoading.get(), sceneSet.get()) << "no panel of its own";
        runSeconds(c.wait);
        EXPECT_EQ(engine->activeSceneIndex(), c.sceneAfter);
        // A lost level can be left by Next, and level 6 opens, but the stored progress stays at 1.
        EXPECT_EQ(store->getInt("HL"), 1);
    }
}

// Each level's target is a key of the text tables, shown in the player's language and again
// when the language changes; the practice path's fixed line is not.
TEST_F(ResultScreensTest, LoadingTextsForTheMenuAndTheLevels) {
    launchLevel(5);
    scenes::prepareLocalization();
    step(1);
    LoadingScreen& screen = *flow().LevelLoading->get<LoadingScreen>();
    screen.object().setActive(true);  // shown, as a launch shows it
    const auto& targets = scenes::loadingTargets();
    ASSERT_GE(targets.size(), 50u);
    const auto en = pk::loc::StringTable::fromFile(std::string(PARKLINE_DATA_ROOT) + "/texts/en.json");
    const auto pt = pk::loc::StringTable::fromFile(std::string(PARKLINE_DATA_ROOT) + "/texts/pt.json");
    for (const std::string& key : targets) {
        EXPECT_NE(en.find(key), nullptr) << key;
        EXPECT_NE(pt.find(key), nullptr) << key;
    }
    auto& localization = pk::loc::LocalizationSettings::current();
    for (int n : {1, 17, 30, 31, 40, 49}) {
        SCOPED_TRACE(n);
        const std::string& key = targets[static_cast<std::size_t>(n)];
        ASSERT_NE(en.find(key), nullptr) << key;
        ASSERT_NE(pt.find(key), nullptr) << key;
        localization.setSelectedLocale(localization.locale("en"));
        screen.assignTargets(n);
        EXPECT_EQ(screen.TargetsText->text(), *en.find(key));
        // assignTargets is not called again here: the text has to follow the change of language by
        // itself, from the key it was last given.
        localization.setSelectedLocale(localization.locale("pt"));
        EXPECT_EQ(screen.TargetsText->text(), *pt.find(key)) << "a language change rewrites it";
    }
    EXPECT_EQ(*en.find(targets[1]), "Follow the arrows and park in the bay");
    DataManager::Instance->practice = true;
    for (int n : {3, 49}) {
        screen.assignTargets(n);
        EXPECT_EQ(screen.TargetsText->text(), "Improve Your Skills") << n;
    }
    // Setting the fixed line has to drop the key of the level shown before, or this change of
    // language would write that level's text over it.
    localization.setSelectedLocale(localization.locale("en"));
    EXPECT_EQ(screen.TargetsText->text(), "Improve Your Skills") << "no key behind the fixed line";
    DataManager::Instance->practice = false;
    // With practice off again this gives the label a known text, which the refused numbers below
    // must leave alone.
    screen.assignTargets(17);
    pk::Log::clear();
    // One below the range, one just past its end and one far outside. Each leaves the label as it
    // was, and 50 is named in the log.
    for (int bad : {-1, 50, 1000}) {
        screen.assignTargets(bad);
        EXPECT_EQ(screen.TargetsText->text(), *en.find(targets[17])) << "kept for " << bad;
    }
    EXPECT_TRUE(pk::Log::contains("no target text for entry 50"));
}

TEST_F(ResultScreensTest, TheLoadingBarFillsOverALaunchEvenWithTheGamePaused) {
    launchLevel(5);
    pk::SceneObject& panel = pk::instantiate(scenes::loadingPanelTemplate(), pk::find("Canvas"));
    const LoadingScreen& screen = *panel.get<LoadingScreen>();
    ASSERT_TRUE(screen.Bar);
    EXPECT_EQ(screen.Bar->fillAmount(), 0.0f) << "empty when it appears";
    // With the time scale at zero the bar can only move if it runs on real time rather than game
    // time.
    pk::Time::setTimeScale(0.0);
    runSeconds(screen.expectedSeconds / 2);
    EXPECT_NEAR(screen.Bar->fillAmount(), 0.5f, 0.05f);
    // One and a half times the expected length in all, so a fill that was not held at 1 would have
    // reached 1.5.
    runSeconds(screen.expectedSeconds);
    EXPECT_EQ(screen.Bar->fillAmount(), 1.0f) << "full, and no further, however long the load takes";
    // The scale is set on the clock as a whole, not on this panel, so it is put back for whatever
    // runs next.
    pk::Time::setTimeScale(1.0);
}

}  // namespace
