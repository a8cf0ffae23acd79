// The vehicle package: a ray-cast car on real physics, its controls and its damage.
#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Slider.h"
#include "platform/vehicle/Vehicle.h"

namespace {

using pk::Vec3;
using pk::Vehicle;

// Builds a floor and a car of 1200 kg on real gravity. Unlike the camera's car, this one moves by
// its own wheels and engine.
class VehicleTest : public ::testing::Test {
protected:
    // Keys are global state, so one held down by an earlier test would otherwise drive the car in
    // the next.
    void SetUp() override { pk::Input::releaseAll(); }

    pk::SceneObject& ground() {
        auto& g = pk::create("Floor");
        // The box is 1 thick and centred half a unit down, which puts its top at y = 0.
        g.transform().setLocalPosition(Vec3(0, -0.5f, 0));
        g.add<pk::BoxCollider>().size = Vec3(400, 1, 400);
        return g;
    }
    Vehicle& car(Vec3 at, const char* name = "Car") {
        auto& o = pk::create(name);
        o.transform().setLocalPosition(at);
        auto& rb = o.add<pk::RigidBody>();
        rb.setMass(1200);
        // A centre of mass below the middle of the box makes the car less ready to tip in turns.
        rb.setCenterOfMass(Vec3(0, -0.3f, 0));
        o.add<pk::BoxCollider>().size = Vec3(1.8f, 0.8f, 4.2f);
        // Added after the rigid body: a vehicle that finds none logs it and stays inert, as a
        // later test shows.
        return o.add<Vehicle>();
    }
    void seconds(double s) {
        // Half a step is added so the cast rounds to the nearest count; a product just under a
        // whole number would otherwise lose a step. 0.1 s gives 5 frames. The current engine is
        // stepped, not the member, so a test that makes its own gets that one driven.
        for (int i = 0; i < int(s * 50.0 + 0.5); ++i) pk::Engine::current().frame(pk::Time::kFixedStep);
    }
    // The car is let down from y = 0.8 and given two seconds to come to rest, so that later
    // readings do not include the drop.
    Vehicle& settledCar() {
        ground();
        Vehicle& v = car(Vec3(0, 0.8f, 0));
        seconds(2.0);
        return v;
    }

    pk::Engine engine;
};

// Speed is read after one second and again after four: a car that merely reached a low top speed
// would pass the first bound but not the second. Forward gears count from 0, so a gear above 0
// means an upshift.
TEST_F(VehicleTest, ThrottleDrivesForwardAndBrakeStops) {
    Vehicle& v = settledCar();
    const Vec3 start = v.transform().position();
    EXPECT_NEAR(v.speedKmh(), 0.0f, 0.3f);
    v.throttle = 1.0f;
    seconds(1.0);
    const float early = v.forwardSpeedKmh();
    seconds(3.0);
    EXPECT_GT(early, 5.0f);
    EXPECT_GT(v.forwardSpeedKmh(), early);  // still gaining
    EXPECT_GT(v.forwardSpeedKmh(), 40.0f);
    EXPECT_GT(v.gear(), 0);  // shifted up by itself
    const Vec3 moved = v.transform().position() - start;
    EXPECT_GT(moved.z, 20.0f);
    EXPECT_LT(std::abs(moved.x), 1.0f);

    // The throttle is let go before braking, so the stop is the work of the brake alone.
    v.throttle = 0.0f;
    v.brake = 1.0f;
    seconds(4.0);
    EXPECT_LT(v.speedKmh(), 1.0f);
    EXPECT_TRUE(v.isGrounded());
}

TEST_F(VehicleTest, SteeringTurnsTheHeadingTheWayAsked) {
    for (float steer : {1.0f, -1.0f}) {
        // A separate engine for each direction, so the second car starts on an empty floor.
        pk::Engine own;
        ground();
        Vehicle& v = car(Vec3(0, 0.8f, 0));
        seconds(1.0);
        v.throttle = 0.6f;
        v.steering = steer;
        seconds(3.0);
        const Vec3 heading = v.transform().forward();
        // Multiplying by the steering lets one bound serve both ways: a left turn with x = -0.5
        // gives -0.5 * -1 = 0.5.
        EXPECT_GT(heading.x * steer, 0.3f) << "steering " << steer;  // right is +x
        EXPECT_GT(v.transform().position().x * steer, 1.0f) << "steering " << steer;
    }
}

TEST_F(VehicleTest, ReverseGearBacksAndNeutralCoasts) {
    Vehicle& v = settledCar();
    v.changeGear(-1);
    EXPECT_EQ(v.gear(), -1);
    v.throttle = 1.0f;
    seconds(2.0);
    EXPECT_LT(v.forwardSpeedKmh(), -5.0f);
    EXPECT_LT(v.transform().position().z, -2.0f);
    EXPECT_EQ(v.gear(), -1);  // shifting by rpm leaves reverse alone

    // The car is brought to a stop first, because speed left over from reversing would spoil the
    // check that neutral gives no drive. The brake is then released, so it is not what holds the
    // car.
    v.throttle = 0.0f;
    v.brake = 1.0f;
    seconds(2.0);
    v.brake = 0.0f;
    v.changeGear(0);
    v.neutral = true;
    v.throttle = 1.0f;
    seconds(1.5);
    EXPECT_LT(v.speedKmh(), 1.0f);      // no drive in neutral
    EXPECT_GT(v.rpm(), 3000.0f);        // the engine revs freely

    const std::size_t before = pk::Log::count();
    // The gears run from -1 to forwardGears() - 1. The two calls fall just outside either end;
    // each is refused with one message and the gear stays at 0.
    v.changeGear(v.forwardGears());  // one past the top gear
    v.changeGear(-2);
    EXPECT_EQ(pk::Log::count(), before + 2);
    EXPECT_EQ(v.gear(), 0);
}

TEST_F(VehicleTest, GroundedOnlyWithAWheelOnTheGround) {
    ground();
    Vehicle& high = car(Vec3(0, 20, 0));
    // Five steps, too short for a car 20 up to come anywhere near the floor.
    seconds(0.1);
    EXPECT_FALSE(high.isGrounded());
    EXPECT_EQ(high.wheelsOnGround(), 0);
    // The fall takes about two seconds, which leaves one for the suspension to bring all four
    // wheels into contact.
    seconds(3.0);  // lands
    EXPECT_TRUE(high.isGrounded());
    EXPECT_EQ(high.wheelsOnGround(), 4);
}

// Damage has to stay where the blow landed: front bumper and hood rise, while rear bumper, trunk
// and doors remain at exactly 0.
TEST_F(VehicleTest, FrontalCrashDamagesTheFrontAndRepairClearsIt) {
    Vehicle& v = settledCar();
    auto& wall = pk::create("Wall");
    wall.transform().setLocalPosition(Vec3(0, 1, 25));
    wall.add<pk::BoxCollider>().size = Vec3(10, 3, 1);
    v.throttle = 1.0f;
    seconds(5.0);  // reaches the wall well before
    // Guards the checks below: a car that had gone through or over the wall would make the damage
    // figures meaningless.
    ASSERT_LT(v.transform().position().z, 25.0f);

    using pk::PartKind;
    EXPECT_GT(v.damagePercentage(PartKind::FrontBumper), 5.0f);
    EXPECT_GT(v.damagePercentage(PartKind::Hood), 5.0f);
    EXPECT_LE(v.damagePercentage(PartKind::FrontBumper), 100.0f);
    EXPECT_EQ(v.damagePercentage(PartKind::RearBumper), 0.0f);
    EXPECT_EQ(v.damagePercentage(PartKind::Trunk), 0.0f);
    EXPECT_EQ(v.damagePercentage(3), v.damagePercentage(PartKind::FrontBumper));  // the game's numbering
    // Landing and driving on the floor did no damage to the sides.
    EXPECT_EQ(v.damagePercentage(PartKind::Door), 0.0f);

    int repaired = 0;
    // The callback counts its calls, since a repair has to report once and not once for each part.
    v.onRepair = [&] { ++repaired; };
    v.repair();
    EXPECT_EQ(repaired, 1);
    for (int part = 0; part < pk::kPartKinds; ++part) EXPECT_EQ(v.damagePercentage(part), 0.0f);
}

// The mirror of the frontal crash, in reverse. With the scale at 1 the impulse alone would give
// far more than 100, so exactly 100 shows the cap at work.
TEST_F(VehicleTest, DamageIsCappedAndScaledByTheImpulse) {
    ground();
    Vehicle& v = car(Vec3(0, 0.8f, 0));
    v.damage.impulseToPercent = 1.0f;  // anything above the threshold is a wreck
    auto& wall = pk::create("Wall");
    // The near face is at z = -7.5 and the car's tail at about -2.1, which leaves over 5 units to
    // gather speed backwards.
    wall.transform().setLocalPosition(Vec3(0, 1, -8));
    wall.add<pk::BoxCollider>().size = Vec3(10, 3, 1);
    seconds(1.0);
    v.changeGear(-1);
    v.throttle = 1.0f;
    seconds(4.0);
    EXPECT_EQ(v.damagePercentage(pk::PartKind::RearBumper), 100.0f);
    EXPECT_EQ(v.damagePercentage(pk::PartKind::FrontBumper), 0.0f);
}

// A new vehicle claims the active place when it is added, and makeActive() takes it back. When the
// active one is destroyed the reference becomes empty; it does not fall back to b, which is still
// there.
TEST_F(VehicleTest, ActiveVehicleIsTheLastToClaimIt) {
    ground();
    Vehicle& a = car(Vec3(0, 0.8f, 0), "A");
    EXPECT_EQ(Vehicle::active().get(), &a);
    Vehicle& b = car(Vec3(5, 0.8f, 0), "B");
    EXPECT_EQ(Vehicle::active().get(), &b);
    a.makeActive();
    EXPECT_EQ(Vehicle::active().get(), &a);
    pk::destroy(a.object());
    engine.frame(pk::Time::kFixedStep);
    EXPECT_FALSE(Vehicle::active());
    (void)b;
}

// Two sources feed the same inputs in turn, first the keys and then the on-screen pads. Each eases
// towards its target, so one step gives a small value and 0.6 s the full one.
TEST_F(VehicleTest, KeyboardAndOnScreenControlsFeedTheInputs) {
    Vehicle& v = settledCar();
    auto& driver = pk::create("Keys").add<pk::KeyboardDriver>();
    pk::Input::setKey("w", true);
    pk::Input::setKey("right", true);
    engine.frame(pk::Time::kFixedStep);
    // Pedal and steering ease in, then stay at full.
    EXPECT_GT(v.throttle, 0.0f);
    EXPECT_LT(v.throttle, 0.1f);
    EXPECT_GT(v.steering, 0.0f);
    EXPECT_LT(v.steering, 0.1f);
    seconds(0.6);
    EXPECT_EQ(v.throttle, 1.0f);
    EXPECT_EQ(v.steering, 1.0f);
    pk::Input::releaseAll();
    seconds(0.3);
    EXPECT_EQ(v.throttle, 0.0f);
    EXPECT_EQ(v.steering, 0.0f);
    // The keys are released, so the brake can be set directly. The car has to be at rest before
    // "s" is pressed, as a moving car would brake and not change gear.
    v.brake = 1.0f;  // stop where it got to
    seconds(2.0);
    v.brake = 0.0f;
    // Braking at a standstill puts it in reverse, and "down" then drives.
    pk::Input::setKey("s", true);
    engine.frame(pk::Time::kFixedStep);
    EXPECT_EQ(v.gear(), -1);
    EXPECT_GT(v.throttle, 0.0f);
    EXPECT_EQ(v.brake, 0.0f);
    pk::Input::releaseAll();
    seconds(0.3);
    // Switched off so that the keyboard cannot write to the inputs the pads are about to set.
    driver.object().setActive(false);

    struct Case {
        pk::MobileControlType type;
        bool left, right;
        float wheelAngle;
        float steering;
    };
    const Case cases[] = {
        {pk::MobileControlType::TouchScreen, true, false, 200.0f, -1.0f},  // buttons win, the wheel is ignored
        {pk::MobileControlType::TouchScreen, false, true, 0.0f, 1.0f},
        {pk::MobileControlType::SteeringWheel, true, false, 225.0f, 0.5f},
        {pk::MobileControlType::SteeringWheel, false, false, -900.0f, -1.0f},  // past the lock
    };
    auto& pads = pk::create("Pads").add<pk::VehicleControls>();
    for (const Case& c : cases) {
        pk::VehicleSettings::mobileControlType = c.type;
        pads.setGas(true);
        pads.setLeft(c.left);
        pads.setRight(c.right);
        pads.setSteeringWheelAngle(c.wheelAngle);
        // Steering carries over from case to case, so this has to cover the whole way from -1 to
        // 1.
        seconds(0.6);
        EXPECT_EQ(v.throttle, 1.0f);
        EXPECT_FLOAT_EQ(v.steering, c.steering);
    }
    pads.setGas(false);
    pads.setLeft(false);
    pads.setRight(false);
    pads.setSteeringWheelAngle(0.0f);
    seconds(0.3);
    EXPECT_EQ(v.throttle, 0.0f);
    // Released controls leave the inputs to whoever else sets them.
    v.throttle = 0.5f;
    engine.frame(pk::Time::kFixedStep);
    EXPECT_EQ(v.throttle, 0.5f);
    // The setting is static and outlives the fixture, so it is put back for the tests that follow.
    pk::VehicleSettings::mobileControlType = pk::MobileControlType::SteeringWheel;
}

// The loop ends with the steering wheel type selected, and the steering checks after it depend on
// that: with the other type the slider would be ignored.
TEST_F(VehicleTest, AControlCanvasShowsTheSteeringItsTypeDrivesAndItsWheelTurnsByTouch) {
    auto& pads = pk::create("Pads").add<pk::VehicleControls>();
    pk::SceneObject& wheel = pk::create("Wheel", &pads.object());
    auto& turn = wheel.add<pk::Slider>();
    turn.setRange(-450.0f, 450.0f);
    pk::SceneObject& buttons = pk::create("Buttons", &pads.object());
    pads.wheel = &wheel;
    pads.turnButtons = &buttons;
    // Shown or hidden before any car exists, and again when the type changes.
    for (auto type : {pk::MobileControlType::TouchScreen, pk::MobileControlType::SteeringWheel}) {
        pk::VehicleSettings::mobileControlType = type;
        engine.frame(pk::Time::kFixedStep);
        const bool isWheel = type == pk::MobileControlType::SteeringWheel;
        EXPECT_EQ(wheel.activeSelf(), isWheel);
        EXPECT_EQ(buttons.activeSelf(), !isWheel);
    }

    Vehicle& v = settledCar();
    turn.setValue(225.0f);  // a finger dragged the wheel half way right
    seconds(0.6);
    EXPECT_FLOAT_EQ(v.steering, 0.5f);
    // Another driver (the bot) setting the angle is not undone by a wheel nobody touches.
    pads.setSteeringWheelAngle(-450.0f);
    seconds(0.6);
    EXPECT_FLOAT_EQ(v.steering, -1.0f);
    // Going from 225 to 0 is a change again, so it replaces the angle set above.
    turn.setValue(0.0f);  // let go: the wheel centred itself
    seconds(0.6);
    EXPECT_FLOAT_EQ(v.steering, 0.0f);
}

TEST_F(VehicleTest, EngineSoundFollowsTheRevs) {
    Vehicle& v = settledCar();
    auto& sound = v.object().add<pk::AudioSource>();
    v.engineSound = &sound;
    engine.frame(pk::Time::kFixedStep);
    const float idleVolume = sound.volume();
    const float idlePitch = v.enginePitch();
    // In neutral the engine revs without load, so one second is enough to hear a clear rise in
    // both volume and pitch.
    v.neutral = true;
    v.throttle = 1.0f;
    seconds(1.0);
    EXPECT_GT(sound.volume(), idleVolume + 0.2f);
    EXPECT_GT(v.enginePitch(), idlePitch + 0.5f);
    EXPECT_FLOAT_EQ(sound.pitch(), v.enginePitch());  // the source carries it to the output
}

// A full pedal revs the engine before the car moves: the clutch slipping at a launch, or
// the engine free in neutral or against the held brake; lifting off, it settles to idle. The
// revs are heard only: the car moves as it did.
TEST_F(VehicleTest, TheEngineRevsWithThePedalBeforeTheCarMovesAndSettlesOnLiftOff) {
    // Three ways to full throttle: in gear and free to go, out of gear, and in gear against the
    // brake. The last two must rev without moving the car; the launch is allowed to move.
    const struct {
        const char* name;
        bool neutral;
        float brake;
    } cases[] = {{"launch", false, 0.0f}, {"neutral", true, 0.0f}, {"brake held", false, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vehicle& v = settledCar();
        const float idleRpm = v.rpm(), idlePitch = v.enginePitch();
        EXPECT_NEAR(idleRpm, v.engine.idleRpm, 1.0f);
        v.neutral = c.neutral;
        v.brake = c.brake;
        v.throttle = 1.0f;
        seconds(0.5);
        EXPECT_GE(v.enginePitch(), 1.3f * idlePitch);
        // The revs must climb by more than 30% of the range between idle and maximum within half a
        // second.
        EXPECT_GT(v.rpm(), idleRpm + 0.3f * (v.engine.maxRpm - v.engine.idleRpm));
        if (c.neutral || c.brake > 0.0f) EXPECT_LT(v.speedKmh(), 1.0f) << "revs, and no drive";
        v.throttle = 0.0f;
        // The brake is needed for the launch case, where the car is already rolling and its wheels
        // would keep the revs up.
        v.brake = 1.0f;
        seconds(2.5);
        EXPECT_LT(v.speedKmh(), 0.5f);
        EXPECT_NEAR(v.rpm(), idleRpm, 100.0f) << "settled back";
        EXPECT_NEAR(v.enginePitch(), idlePitch, 0.05f);
        pk::destroy(v.object());
        // settledCar() lays a new floor each time, so the old one goes together with the car.
        pk::destroy(*pk::find("Floor"));
        engine.frame(pk::Time::kFixedStep);
    }
}

// Ten steps are run with the throttle open. A message per step would give ten, and the queries
// must still answer plainly without a body.
TEST_F(VehicleTest, WithoutARigidBodyItLogsAndDoesNothing) {
    auto& o = pk::create("Shell");
    const std::size_t before = pk::Log::count();
    auto& v = o.add<Vehicle>();
    v.throttle = 1.0f;
    seconds(0.2);
    EXPECT_EQ(pk::Log::count(), before + 1);  // said once, not every step
    EXPECT_FALSE(v.isGrounded());
    EXPECT_EQ(v.speedKmh(), 0.0f);
}

// Being switched off for a while must not cost the car its wheels or its drive: it has to find the
// floor again and pull away as before.
TEST_F(VehicleTest, DeactivatedCarComesBackDriveable) {
    Vehicle& v = settledCar();
    v.object().setActive(false);
    seconds(0.2);
    v.object().setActive(true);
    v.throttle = 1.0f;
    seconds(1.5);
    EXPECT_TRUE(v.isGrounded());
    EXPECT_GT(v.forwardSpeedKmh(), 5.0f);
}

}  // namespace
