// Parking beeps heard from the game's own car: the rate follows the nearest obstacle at
// either bumper, the tone holds when it is very close, the beeps never cut the game's
// effects, and the setting (absent means on) switches them.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>

#include "GameFixture.h"
#include "HeardTest.h"
#include "app/Driver.h"
#include "app/QaDriverOps.h"
#include "core/AudioManager.h"
#include "core/PlayerAids.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/Vehicle.h"
#include "scenes/BuildList.h"
#include "scenes/CarRig.h"
#include "sounds/GameSounds.h"
#include "world/ParkingSensor.h"

namespace {

using Json = nlohmann::json;
constexpr float kWallFace = 9.8f;  // the wall ahead of the car; another stands behind it, far off

class ParkingSensorTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        store->setFloat("sVol", 1.0f);
        store->setFloat("mVol", 0.0f);
    }
    void start() {
        ear.reset();
        engine.reset();
        engine = std::make_unique<pk::Engine>();
        engine->addScene("Yard", [](pk::Scene&) {
            auto& floor = pk::create("Floor");
            floor.isStatic = true;
            floor.transform().setPosition(pk::Vec3(0, -0.5f, 0));
            floor.add<pk::BoxCollider>().size = pk::Vec3(80, 1, 80);
            for (float z : {kWallFace + 0.2f, -30.0f}) {
                auto& wall = pk::create("Wall");
                wall.isStatic = true;
                wall.transform().setPosition(pk::Vec3(0, 1, z));
                wall.add<pk::BoxCollider>().size = pk::Vec3(8, 2, 0.4f);
            }
        });
        scenes::makeLongLivedServices();
        engine->loadSceneNow(0);
        car = &pk::instantiate(scenes::carTemplate(0));
        sensor = car->find("ParkingSensor")->get<ParkingSensor>();
        ear = std::make_unique<Ear>(*engine);
        at(5.0f);
    }
    void TearDown() override {
        ear.reset();
        GameFixture::TearDown();
    }
    // Stands the car still with its front bumper `metres` from the wall.
    void at(float metres) {
        car->transform().setPosition(pk::Vec3(0, 0.05f, kWallFace - metres - sensor->frontBumper));
        car->transform().setRotation(pk::identityRotation());
        if (auto* body = car->get<pk::RigidBody>()) body->setVelocity(pk::Vec3(0.0f));
    }
    // Beeps begun in [from, to): rises of the sensor's note through a level in 5 ms windows.
    int beepsHeard(double from, double to) const {
        int count = 0;
        bool on = false;
        for (double t = from; t + 0.005 <= to; t += 0.005) {
            const bool now = ear->tone(sounds::kSensorHz, t, t + 0.005) > 0.02;
            count += now && !on;
            on = now;
        }
        return count;
    }
    // Share of 10 ms windows in [from, to) in which the sensor's note sounds.
    double soundingShare(double from, double to) const {
        int sounding = 0, windows = 0;
        for (double t = from; t + 0.01 <= to; t += 0.01, ++windows) sounding += ear->tone(sounds::kSensorHz, t, t + 0.01) > 0.02;
        return windows ? double(sounding) / windows : 0.0;
    }

    pk::SceneObject* car = nullptr;
    ParkingSensor* sensor = nullptr;
    std::unique_ptr<Ear> ear;
};

TEST_F(ParkingSensorTest, TheBeepsQuickenAsTheWallNearsAndHoldBelowThirtyCentimetres) {
    start();
    ear->frames(1.0);
    EXPECT_EQ(sensor->nearest, -1.0f);
    EXPECT_EQ(soundingShare(ear->now() - 0.8, ear->now()), 0.0) << "nothing in range: silent";
    double lastRate = 0.0;
    for (float metres : {1.4f, 1.0f, 0.6f, 0.35f}) {
        SCOPED_TRACE(metres);
        at(metres);
        ear->frames(0.5);
        EXPECT_NEAR(sensor->nearest, metres, 0.03f);
        const double from = ear->now();
        ear->frames(2.0);
        const double rate = beepsHeard(from, ear->now()) / 2.0;
        EXPECT_NEAR(rate, 1.0 / ParkingSensor::intervalFor(metres), 0.6);
        EXPECT_GT(rate, lastRate);
        lastRate = rate;
    }
    at(0.2f);
    ear->frames(0.3);
    const double from = ear->now();
    ear->frames(1.0);
    EXPECT_EQ(soundingShare(from, ear->now()), 1.0) << "continuous below 30 cm";
    // Backing off again: beeps, then silence out of range.
    at(1.0f);
    ear->frames(0.5);
    EXPECT_LT(soundingShare(ear->now() - 0.4, ear->now()), 0.5);
    at(4.0f);
    ear->frames(0.3);
    EXPECT_EQ(soundingShare(ear->now() - 0.2, ear->now()), 0.0);
}

// Creeping past a parked car 60 cm off the right side: the corner rays find it as the front
// comes level with it, the beeps run while it is alongside, and stop once it is behind.
TEST_F(ParkingSensorTest, SlidingPastAParkedCarBeepsWhileItIsAlongside) {
    start();
    auto& parked = pk::create("ParkedCar");
    parked.isStatic = true;
    const float gap = 0.6f;
    parked.transform().setPosition(pk::Vec3(sensor->sideFace + gap + 0.9f, 0.7f, -10.0f));
    parked.add<pk::BoxCollider>().size = pk::Vec3(1.8f, 1.4f, 4.2f);
    at(kWallFace + 15.0f);  // its front bumper 2 m short of the parked car's rear
    auto& car = *this->car->get<pk::Vehicle>();
    ear->frames(0.5);
    EXPECT_EQ(sensor->nearest, -1.0f);
    car.throttle = 1.0f / 3.0f;  // a crawl, about 7 km/h
    float closest = -1.0f;
    int framesAlongside = 0;
    const double from = ear->now();
    for (int i = 0; i < 5 * 60 && this->car->transform().position().z < -10.0f + 2.1f + 3.0f; ++i) {
        ear->frames(1.0 / 60.0);
        if (sensor->nearest >= 0.0f) {
            ++framesAlongside;
            closest = closest < 0.0f ? sensor->nearest : std::min(closest, sensor->nearest);
        }
    }
    EXPECT_GT(framesAlongside, 60) << "alongside for a second or more";
    EXPECT_NEAR(closest, gap, 0.05f);
    EXPECT_GE(beepsHeard(from, ear->now()), 3);
    car.throttle = 0.0f;
    car.brake = 1.0f;
    ear->frames(0.5);
    EXPECT_EQ(sensor->nearest, -1.0f) << "past it";
}

TEST_F(ParkingSensorTest, TheBeepsNeverCutTheEffectsPlaying) {
    start();
    at(0.5f);
    AudioManager& player = *AudioManager::Instance;
    player.PlayAudio(player.Win);
    const double from = ear->now();
    ear->frames(1.6);
    EXPECT_GE(beepsHeard(from, ear->now()), 4);
    const pk::AudioSource& effects = *player.audios[1];
    EXPECT_TRUE(effects.isClipPlaying());
    EXPECT_EQ(effects.clipName(), "Win");
    // The win's last chord rings on under the beeps (its low C, 523 Hz).
    EXPECT_GT(ear->tone(523.25, from + 1.0, from + 1.5), 0.01);
}

// Through the automation driver, as a script drives the game: the reading, the beeps
// started, a frozen game and the car silenced at the level's end.
TEST_F(ParkingSensorTest, TheDriverReadsTheDistanceAndTheBeepsStartedAndAStoppedGameIsQuiet) {
    start();
    app::Driver driver{*engine};
    app::installQaOps(driver);
    auto ask = [&](const Json& c) {
        Json a = Json::parse(driver.handle(c.dump()));
        EXPECT_TRUE(a.value("ok", false)) << c.dump() << " -> " << a.dump();
        return a;
    };
    auto beepsIn = [&](double seconds) {
        ask({{"op", "sounds"}});
        ask({{"op", "seconds"}, {"s", seconds}});
        int n = 0;
        const Json read = ask({{"op", "sounds"}});
        for (const Json& s : read["started"]) n += s.value("clip", "") == "ProximityBeep";
        return n;
    };
    const std::string path = car->path();
    const pk::Vec3 place = car->transform().position();
    // Reversing towards the far wall: the rear bumper finds it.
    const float behind = -30.0f + 0.2f + 0.6f - sensor->rearBumper;
    ask({{"op", "pose"}, {"path", path}, {"position", {place.x, place.y, behind}}});
    EXPECT_EQ(beepsIn(2.0), int(2.0 / ParkingSensor::intervalFor(0.6f)) + 1);
    EXPECT_NEAR(ask({{"op", "get"}, {"path", path + "/ParkingSensor"}, {"component", "ParkingSensor"}, {"field", "nearest"}})["value"]
                    .get<double>(),
                0.6, 0.03);
    ask({{"op", "timescale"}, {"set", 0}});
    EXPECT_EQ(beepsIn(1.0), 0) << "a frozen game does not beep";
    ask({{"op", "timescale"}, {"set", 1}});
    EXPECT_GT(beepsIn(1.0), 0);
    AudioManager::Instance->Kestrel_Audio->setFloat("KestrelVolume", AudioManager::kSilentDecibels);
    EXPECT_EQ(beepsIn(1.0), 0) << "the level's end silences the car, beeps and all";
}

// The player's switch, as the settings store it: absent (a store from before the beeps)
// beeps, 0 is silent, and a damaged value is logged and beeps.
TEST_F(ParkingSensorTest, TheStoredSwitchDecidesWhetherTheCarBeeps) {
    const struct {
        const char* stored;  // null: absent
        bool beeps;
    } cases[] = {{nullptr, true}, {"0", false}, {"1", true}, {"text", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "absent");
        store->deleteKey(PlayerAids::kBeepsKey);
        if (c.stored && std::string(c.stored) == "text")
            store->setString(PlayerAids::kBeepsKey, c.stored);
        else if (c.stored)
            store->setInt(PlayerAids::kBeepsKey, std::stoi(c.stored));
        start();
        at(0.5f);
        const double from = ear->now();
        ear->frames(1.0);
        EXPECT_EQ(beepsHeard(from, ear->now()) > 0, c.beeps);
        EXPECT_FALSE(store->hasKey(PlayerAids::kBeepsKey) && !c.stored) << "reading writes nothing";
    }
    int told = 0;
    for (const auto& line : pk::Log::all()) told += line.text.find("holds neither 0 nor 1") != std::string::npos ? 1 : 0;
    EXPECT_EQ(told, 1) << "a damaged switch is told once, not every frame";

    // Switched while the car stands by the wall: at once, either way.
    store->setInt(PlayerAids::kBeepsKey, 1);
    start();
    at(0.5f);
    for (const bool on : {false, true}) {
        store->setInt(PlayerAids::kBeepsKey, on ? 1 : 0);
        ear->frames(0.1);
        const double from = ear->now();
        ear->frames(1.0);
        EXPECT_EQ(beepsHeard(from, ear->now()) > 0, on) << on;
    }
}

}  // namespace
