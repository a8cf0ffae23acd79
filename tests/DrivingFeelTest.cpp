// How the four cars drive where a parking player feels it: a part pedal crawls, reverse is
// capped, a tap barely moves the car, a released car stays put (on a ramp too), the brakes
// stop within the distances real cars do, full steer at town speed leans but never rolls,
// one frame of input reaches the physics, and a very large floor carries the car.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "garage/CarTable.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/Vehicle.h"
#include "scenes/CarRig.h"

namespace {

using pk::Vec3;
constexpr double kFrame = 1.0 / 60.0;

// Car `index` of the car table on a floor tilted nose-up by `slope` degrees, settled.
class DrivingFeelTest : public ::testing::Test {
protected:
    pk::Vehicle& place(int index, float slope = 0.0f, Vec3 floor = Vec3(200, 1, 1200)) {
        engine.reset();  // the old engine goes first: engines nest
        engine = std::make_unique<pk::Engine>();
        const pk::Quat tilt = glm::angleAxis(glm::radians(-slope), Vec3(1, 0, 0));
        auto& g = pk::create("Floor");
        g.transform().setLocalPosition(tilt * Vec3(0, -0.5f, floor.z * 0.5f - 100.0f));
        g.transform().setLocalRotation(tilt);
        g.add<pk::BoxCollider>().size = floor;
        auto& car = pk::instantiate(scenes::carTemplate(index));
        car.transform().setPosition(Vec3(0, 0.05f, 0));
        car.transform().setRotation(tilt);
        v = car.get<pk::Vehicle>();
        v->brake = 1.0f;
        seconds(1.0);
        v->brake = 0.0f;
        return *v;
    }
    void seconds(double s) {
        for (int i = 0; i < int(s / kFrame + 0.5); ++i) engine->frame(kFrame);
    }
    void untilKmh(float kmh) {
        for (int i = 0; i < 60 * 60 && v->forwardSpeedKmh() < kmh; ++i) engine->frame(kFrame);
    }
    float brakingDistance(int index, float from) {
        place(index);
        v->throttle = 1.0f;
        untilKmh(from);
        const Vec3 start = v->transform().position();
        v->throttle = 0.0f;
        v->brake = 1.0f;
        for (int i = 0; i < 10 * 60 && v->speedKmh() > 0.2f; ++i) engine->frame(kFrame);
        return glm::length(v->transform().position() - start);
    }

    std::unique_ptr<pk::Engine> engine;
    pk::Vehicle* v = nullptr;
};

int cars() { return CarTable::game().count(); }

// Counts the physics steps that saw the car's brake on.
class BrakeProbe : public pk::Component {
    PK_COMPONENT(BrakeProbe)
public:
    pk::Vehicle* car = nullptr;
    int sawBrake = 0;
    void fixedUpdate() override { sawBrake += car->brake > 0.0f ? 1 : 0; }
};

TEST_F(DrivingFeelTest, AThirdOfThePedalCrawlsInFirstAndInReverseWhichIsCapped) {
    for (int i = 0; i < cars(); ++i) {
        SCOPED_TRACE(CarTable::game().car(i)->name);
        for (int gear : {0, -1}) {
            place(i);
            v->changeGear(gear);
            v->throttle = 1.0f / 3.0f;
            seconds(6.0);
            const float early = std::abs(v->forwardSpeedKmh());
            seconds(2.0);
            const float late = std::abs(v->forwardSpeedKmh());
            EXPECT_GE(late, 5.0f) << gear;
            EXPECT_LE(late, 10.0f) << gear;
            EXPECT_NEAR(late, early, 0.3f) << "settled, not still rising, in gear " << gear;
            EXPECT_EQ(v->gear(), gear);
        }
        v->throttle = 1.0f;  // still in reverse
        seconds(6.0);
        EXPECT_LT(v->forwardSpeedKmh(), -15.0f);
        EXPECT_GT(v->forwardSpeedKmh(), -22.0f);
    }
}

TEST_F(DrivingFeelTest, ATapOfThePedalBarelyMovesTheCarAndAReleasedCarStays) {
    for (int i = 0; i < cars(); ++i) {
        SCOPED_TRACE(CarTable::game().car(i)->name);
        place(i);
        auto& pedals = pk::create("Controls").add<pk::VehicleControls>();
        const Vec3 start = v->transform().position();
        float peak = 0.0f;
        pedals.setGas(true);
        for (int f = 0; f < 12; ++f) {  // 200 ms
            engine->frame(kFrame);
            peak = std::max(peak, v->speedKmh());
        }
        pedals.setGas(false);
        for (int f = 0; f < 5 * 60; ++f) {
            engine->frame(kFrame);
            peak = std::max(peak, v->speedKmh());
        }
        EXPECT_GT(peak, 0.05f) << "the tap does something";
        EXPECT_LE(peak, 2.0f);
        EXPECT_LT(glm::length(v->transform().position() - start), 0.5f);
        EXPECT_TRUE(v->holding());

        // Released after a short drive up a 10 % ramp: it stops and stays.
        place(i, 5.7f);
        v->throttle = 0.5f;
        seconds(1.0);
        v->throttle = 0.0f;
        seconds(4.0);
        const Vec3 parked = v->transform().position();
        seconds(10.0);
        EXPECT_LT(glm::length(v->transform().position() - parked), 0.05f);
    }
}

TEST_F(DrivingFeelTest, BrakesStopWithinRealDistancesAndTheBetterRatedStopShorter) {
    float lastLong = 1e9f;
    for (int i = 0; i < cars(); ++i) {
        SCOPED_TRACE(CarTable::game().car(i)->name);
        const float from50 = brakingDistance(i, 50.0f);
        const float from100 = brakingDistance(i, 100.0f);
        EXPECT_GE(from50, 10.0f);
        EXPECT_LE(from50, 14.0f);
        EXPECT_GE(from100, 36.0f);
        EXPECT_LE(from100, 40.0f);
        // The table lists the cars from the worst-rated brakes to the best.
        EXPECT_LT(from100, lastLong);
        lastLong = from100;
    }
}

TEST_F(DrivingFeelTest, FullSteerAtFortyLeansAndNeverRollsOver) {
    for (int i = 0; i < cars(); ++i) {
        SCOPED_TRACE(CarTable::game().car(i)->name);
        place(i);
        v->throttle = 1.0f;
        untilKmh(40.0f);
        v->steering = 1.0f;
        float lowestUp = 1.0f, roll = 0.0f, lateral = 0.0f;
        const pk::RigidBody& body = *v->object().get<pk::RigidBody>();
        for (int f = 0; f < 5 * 60; ++f) {
            v->throttle = std::clamp((40.0f - v->speedKmh()) * 0.3f, 0.0f, 1.0f);
            engine->frame(kFrame);
            lowestUp = std::min(lowestUp, v->transform().up().y);
            if (f == 4 * 60) {
                roll = glm::degrees(std::asin(std::abs(v->transform().right().y)));
                const Vec3 vel = body.velocity();
                lateral = std::abs(glm::length(Vec3(vel.x, 0, vel.z)) * body.angularVelocity().y) / 9.81f;
            }
        }
        EXPECT_GT(lowestUp, 0.9f) << "no rollover";
        EXPECT_TRUE(v->isGrounded());
        EXPECT_GE(roll, 2.5f);
        EXPECT_LE(roll, 5.5f);
        EXPECT_GE(lateral, 0.7f);
        EXPECT_LE(lateral, 1.0f);
    }
}

// Frames at 60 a second against steps at 50: whichever frame a one-frame press falls on,
// a physics step sees it.
TEST_F(DrivingFeelTest, InputHeldForOneFrameReachesAStep) {
    place(2);
    auto& probe = pk::create("Probe").add<BrakeProbe>();
    probe.car = v;
    auto& pedals = pk::create("Controls").add<pk::VehicleControls>();
    for (int phase = 0; phase < 6; ++phase) {
        SCOPED_TRACE(phase);
        probe.sawBrake = 0;
        const std::int64_t stepsBefore = pk::Time::stepCount();
        pedals.setBrake(true);
        engine->frame(kFrame);
        pedals.setBrake(false);
        for (int f = 0; f < 3; ++f) engine->frame(kFrame);
        EXPECT_GE(probe.sawBrake, 1);
        EXPECT_EQ(v->brake, 0.0f) << "and then lets go";
        EXPECT_GT(pk::Time::stepCount(), stepsBefore);
        engine->frame(kFrame);  // the next press falls on another frame of the 6-frame cycle
    }
}

// A floor of 2,000 x 8,000 m: every wheel keeps the ground at rest and at speed, and the car
// runs straight.
TEST_F(DrivingFeelTest, AVeryLargeFloorCarriesTheCar) {
    place(0, 0.0f, Vec3(2000, 1, 8000));
    int fewest = 4;
    for (int f = 0; f < 120; ++f) {
        engine->frame(kFrame);
        fewest = std::min(fewest, v->wheelsOnGround());
    }
    v->throttle = 1.0f;
    for (int f = 0; f < 15 * 60; ++f) {
        engine->frame(kFrame);
        fewest = std::min(fewest, v->wheelsOnGround());
    }
    EXPECT_EQ(fewest, 4);
    EXPECT_LT(std::abs(v->transform().position().x), 0.5f);
    // The ray itself, far out on the floor.
    auto hit = pk::PhysicsWorld::current().raycast(Vec3(900, 1, 3800), Vec3(0, -1, 0), 5.0f);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
}

}  // namespace
