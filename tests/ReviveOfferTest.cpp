// The lose screen's revive offer: when it is made, its five-second timeline, accepting and
// skipping, and the time-up path that never makes it.
#include "LevelRigFixture.h"

namespace {

// By default each test here has a car and a rewarded advert that fills, so passing a checkpoint is
// what remains for an offer to be made.
class ReviveOfferTest : public LevelRigFixture {
protected:
    void SetUp() override {
        LevelRigFixture::SetUp();
        withCar = true;
        fillRewarded = true;
        store->setFloat("sVol", 1.0f);
        // A watched advert would revive on its own; these tests decide when it pays.
        pk::ads::AdNetwork::setWatchTime(1000.0);
    }
    GameLose& gameLose() { return *lose().get<GameLose>(); }
    std::string picture() { return gameLose().img->sprite(); }
    // Crash, then run to just after the lose screen opens (1.5 s later).
    void crashAndOpen() {
        flow().GameOver(false);
        runSeconds(1.5 + 0.05);
        ASSERT_TRUE(lose().activeSelf());
    }
};

// All four combinations are tried, and only both conditions together bring the offer. Otherwise
// the options open directly and the count-up starts with them.
TEST_F(ReviveOfferTest, OfferedOnlyWithALoadedAdvertAndACheckpoint) {
    const struct {
        bool rewarded, checkpoint, offer;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << "rewarded " << c.rewarded << " checkpoint " << c.checkpoint);
        fillRewarded = c.rewarded;
        launchLevel(4);
        ASSERT_EQ(AdsManager::Instance->IsRewardedLoaded(), c.rewarded);
        if (c.checkpoint) passCheckpoint();
        crashAndOpen();
        EXPECT_EQ(loseChild(3), c.offer);
        EXPECT_EQ(loseChild(2), !c.offer);
        EXPECT_FALSE(loseChild(1));
        EXPECT_EQ(gameLose().counting(), !c.offer) << "the count-up waits for the offer's end";
    }
}

// The picture changes at seconds 1 to 4 through the first four entries of cd. At second 5 the
// offer gives way to the options and the count-up begins.
TEST_F(ReviveOfferTest, FiveSecondTimeline) {
    launchLevel(4);
    passCheckpoint();
    pk::Log::clear();
    crashAndOpen();
    EXPECT_EQ(picture(), "countdown_5") << "the scene's first picture";
    EXPECT_TRUE(pk::Log::contains("Start"));
    const auto& cd = gameLose().cd;
    for (int k = 0; k < 4; ++k) {
        // The screen has been open for 0.05 s at this point, so each reading falls just after a
        // change of picture and not on the edge of it.
        runSeconds(1.0);
        EXPECT_EQ(picture(), cd[static_cast<std::size_t>(k)]) << "second " << k + 1;
        EXPECT_TRUE(loseChild(3));
        EXPECT_FALSE(gameLose().counting());
    }
    runSeconds(1.0);
    EXPECT_FALSE(loseChild(3));
    EXPECT_FALSE(loseChild(1));
    EXPECT_TRUE(loseChild(2));
    EXPECT_TRUE(gameLose().counting());
    EXPECT_EQ(picture(), cd[3]) << "the fifth second shows no picture";
}

// Two timers run side by side: the countdown of the pictures, which accepting stops, and the
// flow's own step five seconds after opening, which it does not.
TEST_F(ReviveOfferTest, AcceptingStopsThePicturesButNotTheFlowsFiveSecondStep) {
    launchLevel(4);
    passCheckpoint();
    crashAndOpen();
    runSeconds(2.0);
    // Events from the launch and the crash are dropped, so that the two counted below belong to
    // the press.
    pk::analytics::Service::instance().reset();
    ASSERT_TRUE(press("Canvas/LoseScreen/ReviveOffer/Watch"));
    EXPECT_EQ(pk::ads::AdNetwork::showing(), pk::ads::Format::Rewarded);
    EXPECT_FALSE(AdsManager::Instance->coinsReward) << "no routing flag: a reward is the revive";
    EXPECT_FALSE(loseChild(3));
    EXPECT_EQ(picture(), gameLose().cd[4]);
    auto events = sent();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].content, "ShowRewAd");
    EXPECT_EQ(events[1].name, "ad_impression");
    EXPECT_EQ(events[1].content, "ReviveButton");
    EXPECT_EQ(events[1].level, 4);
    // This reaches 0.05 + 2.0 + 2.8 = 4.85 s after opening, just before the flow's step. The next
    // 0.4 s carries the test past 5.
    runSeconds(2.8);
    EXPECT_EQ(picture(), gameLose().cd[4]) << "no further countdown picture";
    EXPECT_FALSE(gameLose().counting());
    runSeconds(0.4);
    EXPECT_TRUE(loseChild(2)) << "the flow's 5-second step still runs";
    EXPECT_TRUE(gameLose().counting());
}

TEST_F(ReviveOfferTest, AnEarnedReviveResumesTheLevelAndTheFlowsStepLeavesTheScreenHidden) {
    launchLevel(4);
    passCheckpoint();
    // A short touch sets the level going, and a second of play follows before the crash.
    pk::Input::setPointer(true);
    step(1);
    pk::Input::setPointer(false);
    runSeconds(1.0);
    crashAndOpen();
    // The remaining time is noted while the lose screen is open. After the revive it must be just
    // one second lower, so the time spent on the offer and the advert is not charged to the
    // player.
    const float left = TimerScript::Instance->timeRemaining;
    runSeconds(2.0);
    ASSERT_TRUE(press("Canvas/LoseScreen/ReviveOffer/Watch"));
    // The reward is earned first and the advert closed after it, and the level is expected back
    // two steps later.
    ASSERT_TRUE(pk::ads::AdNetwork::earn());
    ASSERT_TRUE(pk::ads::AdNetwork::close());
    step(2);
    EXPECT_FALSE(lose().activeSelf());
    EXPECT_FALSE(flow().gameOver);
    runSeconds(1.0);
    EXPECT_NEAR(TimerScript::Instance->timeRemaining, left - 1.0f, 0.05f) << "the countdown goes on";
    pk::Log::clear();
    runSeconds(3.0);  // past the flow's 5-second step
    EXPECT_FALSE(lose().activeSelf()) << "the step switches children, not the screen";
    // The options child is switched on although its parent is hidden, so its own state reads
    // active while nothing is seen.
    EXPECT_TRUE(loseChild(2));
    EXPECT_FALSE(pk::Log::contains("cannot play")) << "no coin sound on a hidden screen";
    flow().GameOver(false);
    EXPECT_TRUE(flow().gameOver) << "the revived level can be lost again";
}

// Skipping starts the count-up at once but leaves the flow's five-second step pending, and that
// step starts the count again from zero.
TEST_F(ReviveOfferTest, SkippingShowsTheOptionsAndTheFlowRestartsTheCountUp) {
    store->setInt("Coins", 400);
    launchLevel(4);
    passCheckpoint();
    crashAndOpen();
    runSeconds(2.0);
    ASSERT_TRUE(press("Canvas/LoseScreen/ReviveOffer/Skip"));
    EXPECT_FALSE(loseChild(3));
    EXPECT_TRUE(loseChild(2));
    EXPECT_TRUE(gameLose().counting());
    const std::string shown = picture();
    // Now 4.95 s after opening. The 400 coins need only 80 steps of 5, about 1.6 s, so the first
    // count has settled.
    runSeconds(2.9);
    EXPECT_EQ(picture(), shown) << "the countdown stopped";
    EXPECT_EQ(gameLose().shownBalance(), 400) << "settled before the flow's step";
    runSeconds(0.2);
    // The flow's step came about 0.15 s ago, which leaves time for seven or eight steps of 5, so
    // around 40 coins.
    EXPECT_LE(gameLose().shownBalance(), 50) << "counting again from 0";
}

TEST_F(ReviveOfferTest, TimeUpMakesNoOfferAndLeavesTheTotals) {
    // The limit is set before the launch and is shorter than the 0.5 s played below, so the time
    // runs out without a crash.
    levelSeconds = 0.3f;
    launchLevel(4);
    passCheckpoint();
    pk::Input::setPointer(true);
    step(1);
    pk::Input::setPointer(false);
    runSeconds(0.5);
    ASSERT_TRUE(TimerScript::Instance->isTimeUp());
    // Child 1 is the time-up notice, which gives way to the options within the next three seconds.
    EXPECT_TRUE(loseChild(1));
    runSeconds(3.0);
    EXPECT_TRUE(loseChild(2));
    EXPECT_FALSE(loseChild(3));
    EXPECT_FALSE(gameLose().counting()) << "an advert and a checkpoint hold the count-up back";
    EXPECT_EQ(text("Canvas/LoseScreen/ResultOptions/TotalCoins").text(), "");
}

}  // namespace
