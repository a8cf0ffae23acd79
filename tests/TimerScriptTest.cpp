// The countdown: first touch, pauses, and its own time-up path.
#include "LevelRigFixture.h"
#include "platform/audio/AudioLog.h"

namespace {

class TimerScriptTest : public LevelRigFixture {
protected:
    TimerScript& timer() { return *TimerScript::Instance; }
    std::string shown() { return text("Canvas/TimerPanel/Timer").text(); }
    // Presses for one frame and then lets go. The release is set but not stepped, so the game sees
    // it in whichever frame the caller runs next.
    void touch() {
        pk::Input::setPointer(true);
        step(1);
        pk::Input::setPointer(false);
    }
};

TEST(TimerFormat, MinutesAndSecondsZeroPadded) {
    // Part seconds are cut off, not rounded, so 59.999 shows 00:59. Minutes are padded to two
    // digits but may grow past them: 6000 / 60 gives 100:00.
    const struct {
        float t;
        const char* shown;
    } cases[] = {{65.5f, "01:05"}, {0.0f, "00:00"}, {0.99f, "00:00"}, {59.999f, "00:59"},
                 {60.0f, "01:00"}, {600.0f, "10:00"}, {5999.0f, "99:59"}, {6000.0f, "100:00"}};
    for (auto c : cases) EXPECT_EQ(TimerScript::format(c.t), c.shown) << c.t;
}

TEST_F(TimerScriptTest, WaitsForTheFirstTouch) {
    levelSeconds = 65.5f;
    launchLevel(2);
    EXPECT_TRUE(engine->findPath("Canvas/TimerPanel")->activeSelf()) << "the panel is shown at start";
    EXPECT_EQ(shown(), "01:05");
    // Half a minute without a touch must cost no time at all.
    runSeconds(30.0);
    EXPECT_EQ(shown(), "01:05");
    EXPECT_FLOAT_EQ(timer().timeRemaining, 65.5f);
    touch();
    runSeconds(10.0);
    // The frame run inside touch() already counts, so 10 s plus one frame are gone: 65.5 - 10 -
    // kFrame. That is just under 55.5, which shows as 00:55.
    EXPECT_NEAR(timer().timeRemaining, 55.5f - kFrame, 1e-3) << "counts on without the touch held";
    EXPECT_EQ(shown(), "00:55");
}

TEST_F(TimerScriptTest, PausesInTheParkingAreaAndWhileDecided) {
    launchLevel(2);
    touch();
    runSeconds(1.0);
    // The two reasons to pause are tried one after the other in the same level, so the second
    // round also starts from a timer that has been paused and resumed before.
    for (int pause = 0; pause < 2; ++pause) {
        SCOPED_TRACE(pause == 0 ? "parking area" : "level decided");
        if (pause == 0)
            timer().Win = true;
        else
            flow().gameOver = true;
        const float before = timer().timeRemaining;
        const std::string text = shown();
        runSeconds(3.0);
        EXPECT_FLOAT_EQ(timer().timeRemaining, before);
        EXPECT_EQ(shown(), text);
        EXPECT_FALSE(timer().isTimeUp());
        // Both flags are cleared whichever was set, so the timer is free to run again.
        timer().Win = false;
        flow().gameOver = false;  // leaving the area / a revive
        runSeconds(1.0);
        // The tolerance is a little more than one frame of 1/60 s, about 0.0167.
        EXPECT_NEAR(timer().timeRemaining, before - 1.0f, 0.02f) << "resumes from the time left";
    }
}

TEST_F(TimerScriptTest, ACrashedLevelDoesNotAlsoTimeOut) {
    levelSeconds = 2.0f;
    launchLevel(3);
    touch();
    runSeconds(1.0);
    // About 1 s is left at this point, so the 10 s run below would go well past the end if the
    // timer were still counting.
    flow().GameOver(false);
    const float left = timer().timeRemaining;
    runSeconds(10.0);
    EXPECT_FALSE(timer().isTimeUp());
    EXPECT_FALSE(loseChild(1)) << "no time-up notice on the crash's screen";
    EXPECT_FLOAT_EQ(timer().timeRemaining, left);
}

TEST_F(TimerScriptTest, TimeUpOpensTheNoticeThenTheOptionsWithoutTheLossPath) {
    levelSeconds = 0.5f;
    store->setFloat("sVol", 1.0f);
    launchLevel(3);
    // Remembered so that the end of the level can be shown to add no advert.
    const int ads = AdsManager::Instance->adDisplayCount;
    // A value of its own for the volume, so that silencing the car would show up as a change from
    // -6.
    AudioManager::Instance->Kestrel_Audio->setFloat("KestrelVolume", -6.0f);
    touch();
    // Frames of 1/60 s: the one that begins at or below 0 ends the level.
    int frame = 1;
    // Half a second takes about 30 frames; the limit of 100 ends the loop if time-up never comes.
    while (!timer().isTimeUp() && frame < 100) {
        step(1);
        ++frame;
    }
    ASSERT_TRUE(timer().isTimeUp());
    EXPECT_LE(timer().timeRemaining, 0.0f);
    EXPECT_EQ(shown(), "00:00") << "keeps the value of the frame before";
    EXPECT_TRUE(flow().gameOver);
    EXPECT_TRUE(lose().activeSelf()) << "at once, no 1.5 s wait";
    EXPECT_TRUE(loseChild(1));
    EXPECT_FALSE(loseChild(2));
    EXPECT_FALSE(loseChild(3));
    EXPECT_FALSE(CanvasHeader::Instance->RHSC->activeSelf());
    EXPECT_FALSE(CanvasHeader::Instance->LHSC->activeSelf());
    EXPECT_TRUE(played(effects(), "timeUp"));
    EXPECT_FALSE(played(effects(), "gameOver"));
    EXPECT_FLOAT_EQ(kestrel(), -6.0f) << "the car is not silenced";
    EXPECT_EQ(AdsManager::Instance->adDisplayCount, ads);

    // The two runs bracket the change of screen: at 1.45 s the notice must still be up, and at
    // 1.55 s the options must have replaced it.
    runSeconds(1.45);
    EXPECT_TRUE(loseChild(1));
    EXPECT_FALSE(loseChild(2));
    runSeconds(0.1);
    EXPECT_FALSE(loseChild(1));
    EXPECT_TRUE(loseChild(2));
    EXPECT_FALSE(loseChild(3)) << "never a revive offer on this path";
    const float after = timer().timeRemaining;
    runSeconds(2.0);
    EXPECT_FLOAT_EQ(timer().timeRemaining, after) << "nothing more after time-up";
}

TEST_F(TimerScriptTest, TheLastTenSecondsBeepOnceEachOverTheOtherSounds) {
    levelSeconds = 12.5f;
    launchLevel(2);
    std::uint64_t cursor = pk::AudioLog::recorded();
    int beeps = 0;
    auto beepsSoFar = [&] {
        for (const auto& e : pk::AudioLog::since(cursor).entries) beeps += e.action == "oneshot" && e.clip == "countdownBeep";
        return beeps;
    };
    touch();
    // With the frame from touch() a little under 10.5 s is left, still too early for a beep.
    runSeconds(2.0);
    EXPECT_EQ(beepsSoFar(), 0);
    // Started just ahead of the first beep, so the checks below can tell whether the beep replaced
    // it or played over it.
    AudioManager::Instance->PlayAudio(AudioManager::Instance->StealBarrierHit);
    runSeconds(0.55);  // 10 s left at most: the first beep, with the barrier hit still sounding
    EXPECT_EQ(beepsSoFar(), 1);
    EXPECT_EQ(effects().clipName(), "StealBarrierHit");
    EXPECT_TRUE(effects().isClipPlaying()) << "a beep cuts nothing";
    runSeconds(12.0);
    ASSERT_TRUE(timer().isTimeUp());
    // Ten in total, the first included, although many frames fall within each second and the run
    // goes on past time-up.
    EXPECT_EQ(beepsSoFar(), 10);
}

TEST_F(TimerScriptTest, ALevelWithoutFlowDoesNotFailEveryFrame) {
    levelSeconds = 1.0f;
    launchLevel(3);
    pk::destroy(flow().object());
    // Runs a frame after the destruction and then clears the log, so what is checked at the end
    // comes from the timer's own running.
    step(1);
    pk::Log::clear();
    touch();
    // Longer than the level's 1 s, so the moment when time runs out is covered as well as the
    // counting before it.
    runSeconds(2.0);
    EXPECT_FALSE(pk::Log::contains("destroyed or was never set"));
}

}  // namespace
