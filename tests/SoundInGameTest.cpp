// The game's own sounds through our mixer: every clip it names is made, the settings'
// switches and sliders give what they ask, and the engine's note follows its revs.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "HeardTest.h"
#include "MainMenuFixture.h"
#include "platform/audio/Listener.h"
#include "platform/audio/WaveFile.h"
#include "platform/engine/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Slider.h"
#include "platform/vehicle/Vehicle.h"
#include "sounds/GameSounds.h"
#include "world/Deform.h"

namespace {

TEST(GameSoundsTest, EveryClipIsMadeAtItsLengthAndLoopsJoin) {
    for (const auto& recipe : sounds::gameSounds()) {
        SCOPED_TRACE(recipe.name);
        std::string error;
        auto sound = pk::WaveFile::read(std::string(PARKLINE_SOUND_ROOT) + "/" + recipe.name + ".wav", error);
        ASSERT_TRUE(sound) << error;
        EXPECT_NEAR(sound->seconds(), recipe.seconds, 1e-3);
        EXPECT_EQ(sound->rate, recipe.rate);
        EXPECT_EQ(sounds::gameClip(recipe.name)->length, recipe.seconds);
        const float peak = *std::max_element(sound->samples.begin(), sound->samples.end());
        EXPECT_GT(peak, 0.3f);  // sounds, and within range
        EXPECT_LE(peak, 1.0f);
        // Ends meet: a loop's last sample leads into its first no more steeply than the sound
        // moves anywhere else; a one-off fades to nothing.
        const float first = sound->samples.front(), last = sound->samples.back();
        float steepest = 0.0f;
        for (std::size_t i = 1; i < sound->samples.size(); ++i)
            steepest = std::max(steepest, std::abs(sound->samples[i] - sound->samples[i - 1]));
        if (recipe.loops)
            EXPECT_LE(std::abs(first - last), steepest);
        else
            EXPECT_LT(std::abs(last), 0.01f);
    }
    const std::size_t before = pk::Log::count();
    EXPECT_EQ(sounds::gameClip("NoSuchClip")->length, 0.0);
    EXPECT_EQ(pk::Log::count(), before + 1);
}

class SoundInMenuTest : public MainMenuFixture {
protected:
    // A player who has set both volumes once (a first run starts with the sources muted).
    void listenToMenu() {
        pk::settings().setFloat("sVol", 1.0f);
        pk::settings().setFloat("mVol", 1.0f);
        launchMenu();
        ear = std::make_unique<Ear>(*engine);
    }
    void TearDown() override {
        ear.reset();  // detaches while the engine is still there
        MainMenuFixture::TearDown();
    }
    double levelOver(double seconds) {
        const double from = ear->now();
        ear->frames(seconds);
        return ear->rms(from, ear->now());
    }
    std::unique_ptr<Ear> ear;
};

TEST_F(SoundInMenuTest, TheMusicSwitchSilencesTheMusicAndNothingElse) {
    listenToMenu();
    EXPECT_GT(levelOver(0.5), 0.01);  // the menu tune
    menu().MusicBtn();
    ear->frames(0.05);
    EXPECT_EQ(levelOver(0.3), 0.0);
    AudioManager::Instance->ButtonClick();
    EXPECT_GT(levelOver(0.1), 0.01);  // the click still sounds
    AudioManager::Instance->PlayAudio(AudioManager::Instance->Win);
    EXPECT_GT(levelOver(0.5), 0.01);
    menu().MusicBtn();
    ear->frames(3.0);  // the win sting is over
    EXPECT_GT(levelOver(0.5), 0.01);
}

TEST_F(SoundInMenuTest, TheSoundSliderGivesTheLevelTheSettingsAsk) {
    listenToMenu();
    menu().MusicBtn();  // music off, so only the effects are heard
    // A vehicle sound plays through the vehicle mixer at full source volume.
    auto& car = pk::create("EngineSound").add<pk::AudioSource>();
    car.clip = sounds::gameClip("Engine");
    car.loop = true;
    car.output = AudioManager::Instance->Kestrel_Audio;
    car.play();
    pk::AudioSource* effects = AudioManager::Instance->audios[1].get();
    // What one of the two sounds alone measures with the slider at `slider`.
    auto heardAt = [&](float slider, bool vehicle) {
        menu().SoundSlider->setValue(slider);
        effects->stop();
        car.stop();
        if (vehicle)
            car.play();
        else
            AudioManager::Instance->PlayAudio(AudioManager::Instance->Win);
        const double from = ear->now();
        ear->frames(1.0);
        return ear->rms(from + 0.1, from + 0.9);
    };
    for (float v : {0.5f, 0.1f, 0.01f}) {
        SCOPED_TRACE(v);
        const double wanted = 20.0 * std::log10(v);
        // The effects source's volume and the vehicle level both follow the slider.
        EXPECT_NEAR(Ear::decibels(heardAt(v, false) / heardAt(1.0f, false)), wanted, 0.1);
        EXPECT_NEAR(Ear::decibels(heardAt(v, true) / heardAt(1.0f, true)), wanted, 0.1);
    }
}

// A car on a wide floor, with the game's engine and tyre sounds, heard from beside it.
class CarSoundTest : public ::testing::Test {
protected:
    void SetUp() override { pk::Input::releaseAll(); }
    pk::Vehicle& car() {
        auto& floor = pk::create("Floor");
        floor.transform().setLocalPosition(pk::Vec3(0, -0.5f, 0));
        floor.add<pk::BoxCollider>().size = pk::Vec3(400, 1, 400);
        auto& o = pk::create("Car");
        o.transform().setLocalPosition(pk::Vec3(0, 0.8f, 0));
        auto& rb = o.add<pk::RigidBody>();
        rb.setMass(1200);
        rb.setCenterOfMass(pk::Vec3(0, -0.3f, 0));
        o.add<pk::BoxCollider>().size = pk::Vec3(1.8f, 0.8f, 4.2f);
        auto& v = o.add<pk::Vehicle>();
        auto& engineSound = pk::create("EngineSound", &o).add<pk::AudioSource>();
        engineSound.clip = sounds::gameClip("Engine");
        engineSound.loop = true;
        v.engineSound = engineSound;
        auto& tyres = pk::create("TyreSound", &o).add<pk::AudioSource>();
        tyres.clip = sounds::gameClip("TyreSqueal");
        tyres.loop = true;
        v.tyreSound = tyres;
        return v;
    }
    pk::Engine engine;
};

TEST_F(CarSoundTest, TheEnginesNoteRisesWithTheRevs) {
    pk::Vehicle& v = car();
    Ear ear(engine);
    v.engineSound->play();
    ear.frames(2.0, pk::Time::kFixedStep);  // settled, idling
    const double idle = ear.pitchHz(ear.now() - 0.3, ear.now(), 30.0, 200.0);
    EXPECT_NEAR(idle, sounds::kEngineHz * v.enginePitch(), 0.03 * idle);
    v.neutral = true;
    v.throttle = 1.0f;
    double last = idle;
    for (int i = 0; i < 3; ++i) {
        ear.frames(0.3, pk::Time::kFixedStep);
        const double now = ear.pitchHz(ear.now() - 0.1, ear.now(), 30.0, 200.0);
        EXPECT_NEAR(now, sounds::kEngineHz * v.enginePitch(), 0.05 * now);
        EXPECT_GE(now, last * 0.98) << i;
        last = now;
    }
    EXPECT_GT(last, idle * 1.5);
}

// A full pedal from rest, in gear: the clutch slips and the note climbs at once, long before
// the wheels alone would turn the engine past idle.
TEST_F(CarSoundTest, TheEnginesNoteClimbsAtALaunchFromRest) {
    pk::Vehicle& v = car();
    Ear ear(engine);
    v.engineSound->play();
    ear.frames(2.0, pk::Time::kFixedStep);
    const double idle = ear.pitchHz(ear.now() - 0.3, ear.now(), 30.0, 200.0);
    v.throttle = 1.0f;
    double last = idle;
    for (int i = 0; i < 3; ++i) {
        ear.frames(1.0 / 6.0, pk::Time::kFixedStep);
        const double now = ear.pitchHz(ear.now() - 0.1, ear.now(), 30.0, 200.0);
        EXPECT_GT(now, last * (i == 0 ? 1.15 : 0.98)) << "window " << i;
        last = now;
    }
    EXPECT_GE(last, idle * 1.3) << "half a second into the launch";
    EXPECT_LT(v.speedKmh(), 20.0f) << "the car is only getting going";
}

TEST_F(CarSoundTest, TheTyresSquealWhileTheySlideAndNotWhileTheyGrip) {
    pk::Vehicle& v = car();
    Ear ear(engine);
    v.throttle = 1.0f;
    ear.frames(3.0, pk::Time::kFixedStep);
    EXPECT_FALSE(v.tyreSound->isPlaying()) << "straight-line driving grips";
    // Full lock with the handbrake on at speed: the rear steps out.
    v.steering = 1.0f;
    v.handbrake = true;
    bool squealed = false;
    double loudest = 0.0;
    for (int i = 0; i < 50; ++i) {
        ear.frame(pk::Time::kFixedStep);
        if (v.tyreSound->isPlaying()) {
            squealed = true;
            loudest = std::max(loudest, ear.tone(1050.0, ear.now() - 0.02, ear.now()));
        }
    }
    EXPECT_TRUE(squealed);
    EXPECT_GT(loudest, 0.01);
    // Stopped and gripping: the squeal ends.
    v.throttle = 0.0f;
    v.steering = 0.0f;
    v.brake = 1.0f;
    ear.frames(4.0, pk::Time::kFixedStep);
    EXPECT_FALSE(v.tyreSound->isPlaying());
    EXPECT_EQ(v.tyreSlip(), 0.0f);
}

TEST_F(CarSoundTest, AnImpactSoundsAsHardAsItHits) {
    auto& cam = pk::create("Camera");
    cam.add<pk::Listener>();
    auto& body = pk::create("Wreck");
    auto& deform = body.add<Deform>();
    deform.collisionSounds = {sounds::gameClip("CarCrash1")};
    Ear ear(engine);
    auto heard = [&](float impulse) {
        pk::Collision hit;
        hit.impulse = pk::Vec3(0, 0, impulse);
        deform.onCollisionEnter(hit);
        const double from = ear.now();
        ear.frames(1.0);
        return ear.rms(from, from + 0.5);
    };
    const double full = heard(Deform::kLoudImpulse);
    EXPECT_GT(full, 0.01);
    EXPECT_NEAR(Ear::decibels(heard(Deform::kLoudImpulse / 2) / full), -6.02, 0.1);
    EXPECT_NEAR(Ear::decibels(heard(Deform::kLoudImpulse * 4) / full), 0.0, 0.1) << "no louder than full";
    EXPECT_NEAR(Ear::decibels(heard(Deform::kLoudImpulse / 100) / full), -20.0, 0.1) << "a tap still sounds";
}

}  // namespace
