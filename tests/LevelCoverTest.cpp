// A level covered is a level paused: under a full-screen advert or the browser's prompt to
// turn the phone, an undecided level's clock, physics and routines stand still, as in the
// background, and the time scale is left alone. A touch on the advert is not the level's.
#include "DriverPlayFixture.h"
#include "level/TimerScript.h"
#include "level/UiManager.h"
#include "platform/ads/AdNetwork.h"
#include "platform/engine/Application.h"
#include "services/AppOpenAdManager.h"

namespace {

using pk::ads::AdNetwork;
using pk::ads::Format;

class LevelCoverTest : public DriverPlayFixture {
protected:
    float left() { return TimerScript::Instance->timeRemaining; }
    void app(const char* state) { send({{"op", "app"}, {"state", state}}); }
    // The player leaves the game and comes back: the app-open advert greets them.
    void awayAndBack() {
        ASSERT_TRUE(AppOpenAdManager::Instance().IsAdAvailable());
        app("background");
        frames(1);
        app("foreground");
        frames(1);
        ASSERT_EQ(AdNetwork::showing(), Format::AppOpen);
    }
    // Runs `s` seconds and says whether the level stood still meanwhile.
    bool stoodStill(double s) {
        const float before = left();
        const auto steps = pk::Time::stepCount();
        const pk::Vec3 at = CarController::Instance->transform().position();
        seconds(s);
        return left() == before && pk::Time::stepCount() == steps &&
               CarController::Instance->transform().position() == at;
    }
    // Started and moving: the player drives off and keeps the gas down.
    void underWay() {
        hold("up", true);
        seconds(1);
        ASSERT_TRUE(TimerScript::Instance->hasStarted());
        ASSERT_GT(car().speedKmh(), 1.0f);
    }
};

TEST_F(LevelCoverTest, TheAppOpenAdvertHoldsTheLevelUntilItCloses) {
    play(2);
    underWay();
    app("background");
    EXPECT_TRUE(stoodStill(5)) << "in the background";
    app("foreground");
    frames(1);
    ASSERT_EQ(AdNetwork::showing(), Format::AppOpen);
    EXPECT_TRUE(stoodStill(20)) << "under the advert";
    EXPECT_EQ(pk::Time::timeScale(), 1.0) << "the time scale is left alone";
    const float before = left();
    send({{"op", "ads"}, {"action", "close"}});
    seconds(1);
    EXPECT_NEAR(left(), before - 1.0f, 0.05f) << "the countdown goes on from where it stood";
}

TEST_F(LevelCoverTest, ThePortraitPromptHoldsTheLevelWithoutANotice) {
    play(2);
    underWay();
    app("covered");
    EXPECT_TRUE(stoodStill(30));
    EXPECT_FALSE(pk::Application::paused()) << "no background notice";
    const float before = left();
    app("uncovered");
    seconds(1);
    EXPECT_NEAR(left(), before - 1.0f, 0.05f);
    EXPECT_FALSE(AdNetwork::showing().has_value()) << "turning back brings no app-open advert";
}

TEST_F(LevelCoverTest, ADecidedLevelIsNotHeld) {
    play(2);
    underWay();
    UiManager::Instance->GameOver(false);
    app("covered");
    seconds(2);
    EXPECT_TRUE(UiManager::Instance->loseScreen->activeSelf()) << "the lose screen's timeline runs on";
    app("uncovered");
}

TEST_F(LevelCoverTest, ATapOnTheAdvertIsNotTheFirstTouch) {
    play(2);
    awayAndBack();
    send({{"op", "pointer"}, {"held", true}});  // a finger on the advert's close
    frames(3);
    send({{"op", "ads"}, {"action", "close"}});
    frames(3);
    send({{"op", "pointer"}, {"held", false}});
    frames(2);
    EXPECT_FALSE(TimerScript::Instance->hasStarted());
    send({{"op", "pointer"}, {"held", true}});
    frames(1);
    send({{"op", "pointer"}, {"held", false}});
    EXPECT_TRUE(TimerScript::Instance->hasStarted()) << "a touch on the level itself";
}

}  // namespace
