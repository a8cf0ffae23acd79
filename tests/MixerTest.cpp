// Our mixer heard through a buffer: levels, silence, overlays and cuts, ramps, placement and
// pausing, step by step with the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "HeardTest.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Listener.h"
#include "platform/engine/Application.h"
#include "platform/engine/Time.h"

namespace {

pk::SampleBuffer sine(double hz, double seconds, float amplitude = 0.5f) {
    pk::SampleBuffer b;
    b.samples.resize(std::size_t(seconds * b.rate));
    for (std::size_t i = 0; i < b.samples.size(); ++i)
        b.samples[i] = amplitude * float(std::sin(2.0 * M_PI * hz * double(i) / b.rate));
    return b;
}

class MixerTest : public ::testing::Test {
protected:
    MixerTest() {
        for (double hz : {440.0, 660.0, 880.0}) {
            const std::string name = "sine" + std::to_string(int(hz));
            ear.bank.add(name, sine(hz, 1.0));
            clips[int(hz)] = pk::makeClip(name, 1.0);
        }
    }
    void TearDown() override {
        pk::Time::setTimeScale(1.0);
        pk::Application::notifyPause(false);
    }
    pk::AudioSource& source(const std::string& name, int hz, bool loop = true) {
        auto& s = pk::create(name).add<pk::AudioSource>();
        s.clip = clips[hz];
        s.loop = loop;
        return s;
    }

    pk::Engine engine;
    Ear ear{engine, ""};
    std::map<int, pk::ClipRef> clips;
};

TEST_F(MixerTest, MutedAndMinus80DecibelsAreSilent) {
    struct Case {
        bool mute;
        float decibels;
        bool heard;
    };
    const float minusInf = -std::numeric_limits<float>::infinity();
    const Case cases[] = {{false, 0.0f, true}, {true, 0.0f, false},      {false, -80.0f, false},
                          {false, -79.0f, true}, {false, minusInf, false}, {false, -120.0f, false}};
    auto mixer = std::make_shared<pk::AudioMixer>("Cars");
    mixer->expose("CarVolume", 0.0f);
    auto& s = source("Car", 440);
    s.output = mixer;
    s.play();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mute << " " << c.decibels);
        s.mute = c.mute;
        mixer->setFloat("CarVolume", c.decibels);
        ear.frames(0.1);
        const double level = ear.rms(ear.now() - 0.05, ear.now());
        if (c.heard)
            EXPECT_NEAR(Ear::decibels(level / (0.5 / std::sqrt(2.0))), std::max(c.decibels, -80.0f), 0.1);
        else
            EXPECT_EQ(level, 0.0);
    }
}

TEST_F(MixerTest, AOneShotOverlaysTheClipWhileAPlayCutsIt) {
    auto& s = source("Hud", 440);
    s.play();
    ear.frames(0.1);
    s.playOneShot(clips[660]);
    ear.frames(0.1);
    double t = ear.now();
    EXPECT_NEAR(ear.tone(440, t - 0.05, t), 0.5, 0.02);
    EXPECT_NEAR(ear.tone(660, t - 0.05, t), 0.5, 0.02);

    s.clip = clips[880];
    s.play();
    ear.frames(0.1);
    t = ear.now();
    EXPECT_LT(ear.tone(440, t - 0.05, t), 0.01);  // cut
    EXPECT_NEAR(ear.tone(660, t - 0.05, t), 0.5, 0.02);  // the overlay goes on
    EXPECT_NEAR(ear.tone(880, t - 0.05, t), 0.5, 0.02);
}

TEST_F(MixerTest, StartsStopsAndCutsRampWithoutClicks) {
    // A 440 Hz sine of amplitude 0.5 moves at most 0.029 between samples; a click jumps far more.
    const double smooth = 0.5 * 2.0 * M_PI * 440.0 / Ear::kRate * 1.1;
    auto& s = source("Tone", 440);
    s.play();
    ear.frames(0.1);
    s.clip = clips[880];
    s.play();  // the 440 fades out under the 880 fading in
    ear.frames(0.1);
    s.stop();
    ear.frames(0.1);
    EXPECT_LT(ear.largestStep(0.0, ear.now()), 2.0 * smooth * 2.0);  // two tones at once at most
    const double t = ear.now();
    EXPECT_EQ(ear.rms(t - 0.05, t), 0.0);
}

TEST_F(MixerTest, AClipAtAPointIsQuieterFartherAwayAndPannedToItsSide) {
    auto& cam = pk::create("Camera");
    cam.add<pk::Listener>();  // at the origin, looking down +z, right is +x
    auto& s = source("Thing", 440);
    s.placed = true;
    s.play();
    struct Case {
        pk::Vec3 at;
        double leftDb, rightDb;  // against the same sound heard unplaced
    };
    // Equal-power pan: full right is +3 dB right and silence left; in front is the same both sides.
    const Case cases[] = {{{0, 0, 2}, 0.0, 0.0}, {{0, 0, 8}, -6.02, -6.02}, {{0, 0, 16}, -12.04, -12.04}};
    const double unplaced = 0.5 / std::sqrt(2.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.z);
        s.transform().setPosition(c.at);
        ear.frames(0.1);
        const double t = ear.now();
        EXPECT_NEAR(Ear::decibels(ear.rms(t - 0.05, t, 0) / unplaced), c.leftDb, 0.1);
        EXPECT_NEAR(Ear::decibels(ear.rms(t - 0.05, t, 1) / unplaced), c.rightDb, 0.1);
    }
    s.transform().setPosition(pk::Vec3(4, 0, 0));
    ear.frames(0.1);
    const double t = ear.now();
    EXPECT_LT(ear.rms(t - 0.05, t, 0), 1e-3);
    EXPECT_NEAR(Ear::decibels(ear.rms(t - 0.05, t, 1) / unplaced), 3.01, 0.1);
}

TEST_F(MixerTest, AFrozenGamePausesItsSoundsAndTheBackgroundPausesAll) {
    auto& game = source("Game", 440, false);
    auto& menu = source("Menu", 660, false);
    menu.pausesWithGame = false;
    game.play();
    menu.play();
    ear.frames(0.5);
    pk::Time::setTimeScale(0.0);
    ear.frames(1.0);  // longer than the clips: the game's must still be there afterwards
    double t = ear.now();
    EXPECT_LT(ear.tone(440, t - 0.5, t), 1e-3);
    EXPECT_LT(ear.tone(660, t - 0.5, t), 1e-3);  // ran out: it kept playing through the pause
    EXPECT_TRUE(game.isPlaying());
    pk::Time::setTimeScale(1.0);
    ear.frames(0.2);
    t = ear.now();
    EXPECT_NEAR(ear.tone(440, t - 0.1, t), 0.5, 0.02);  // picks up where it stood

    menu.play();
    pk::Application::notifyPause(true);
    ear.frames(0.2);
    t = ear.now();
    EXPECT_EQ(ear.rms(t - 0.1, t), 0.0);
    pk::Application::notifyPause(false);
    ear.frames(0.2);
    t = ear.now();
    EXPECT_NEAR(ear.tone(660, t - 0.1, t), 0.5, 0.02);
}

}  // namespace
