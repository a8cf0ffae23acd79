// Playing a real level from the keyboard through the driver: every key here is pressed and let
// go between two frames, as a quick tap on a desktop or a phone keyboard is.
#include "DriverPlayFixture.h"
#include "level/TimerScript.h"
#include "platform/ui/Slider.h"
#include "replay/RunRecorder.h"

namespace {

class KeyboardPlay : public DriverPlayFixture {
protected:
    float wheel() { return engine->findPath("Canvas/KestrelCanvasRHS/SteeringWheel")->get<pk::Slider>()->value(); }
};

TEST_F(KeyboardPlay, ADrivingKeyIsTheFirstTouch) {
    for (const char* key : {"up", "w", "down", "s", "left", "a", "right", "d", "space"}) {
        SCOPED_TRACE(key);
        play(2);
        frames(30);
        ASSERT_FALSE(TimerScript::Instance->hasStarted());
        ASSERT_FALSE(RunRecorder::running());
        tap(key);
        EXPECT_TRUE(TimerScript::Instance->hasStarted()) << "the countdown starts";
        EXPECT_TRUE(RunRecorder::running()) << "the run is recorded from here";
    }
    play(2);
    tap("x");
    tap("return");
    EXPECT_FALSE(TimerScript::Instance->hasStarted()) << "a key that does not drive is no touch";
}

// A mouse click as quick as a key tap: down and up before the next frame still starts the level.
TEST_F(KeyboardPlay, AClickBetweenTwoFramesIsTheFirstTouch) {
    play(2);
    frames(30);
    ASSERT_FALSE(TimerScript::Instance->hasStarted());
    send({{"op", "pointer"}, {"held", true}});
    send({{"op", "pointer"}, {"held", false}});
    frames(1);
    EXPECT_TRUE(TimerScript::Instance->hasStarted());
    frames(1);
    EXPECT_FALSE(pk::Input::pointerHeld()) << "held for that one frame only";
}

TEST_F(KeyboardPlay, ADrivingKeyAnswersTheSignBoard) {
    play(3);
    hold("up", true);
    for (int i = 0; i < 600 && pk::Time::timeScale() != 0.0; ++i) frames(1);
    ASSERT_EQ(pk::Time::timeScale(), 0.0) << "the board stopped the game";
    frames(30);
    EXPECT_EQ(pk::Time::timeScale(), 0.0) << "the key still held from driving does not wave it away";
    hold("up", false);
    frames(1);
    tap("space");
    EXPECT_EQ(pk::Time::timeScale(), 1.0);
    EXPECT_TRUE(engine->findWithTag("Canvas")) << "the level's UI is back";
}

TEST_F(KeyboardPlay, KeyboardSteeringTurnsTheWheel) {
    store->setInt("HanTog", 0);  // the steering wheel, on the right
    store->setString("HC", "RHS");
    play(2);
    ASSERT_EQ(wheel(), 0.0f);
    tap("left");
    EXPECT_LT(wheel(), 0.0f) << "a single frame's steer shows";
    hold("right", true);
    frames(60);
    EXPECT_GT(wheel(), 400.0f) << "held, it turns towards full lock as the car steers";
    EXPECT_NEAR(wheel(), car().steering * 450.0f, 1.0f);
    EXPECT_GT(car().steering, 0.9f) << "the wheel shown is not taken back as a finger's angle";
    hold("right", false);
    frames(60);
    EXPECT_EQ(wheel(), 0.0f) << "let go, it comes back to the middle";
    EXPECT_EQ(car().steering, 0.0f);
}

}  // namespace
