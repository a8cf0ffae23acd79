// The player car's level rules on a real car (the game's car template, Bullet physics) in a
// level built as the game builds its levels: flow, result screens, countdown and header.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "LevelRigFixture.h"
#include "level/CarController.h"
#include "level/CarRoofTrigger.h"
#include "level/Carundertrigger.h"
#include "platform/engine/Settings.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/Vehicle.h"
#include "scenes/CarRig.h"
#include "world/Deform.h"
#include "world/Get_Damege_data.h"

namespace {

using pk::Vec3;

// The frame counts in the tests rest on this value: steps(60) is 1.2 seconds, and 1.6 seconds is
// 80 steps.
constexpr double kStep = 0.02;  // one physics step per frame

// A turn about the vertical axis. The quaternion's y component is sin(degrees / 2), so 30 degrees
// gives about 0.259.
pk::Quat yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), Vec3(0, 1, 0)); }

// Plays levels with a real car and checks when CarController loses, wins or restores them. play()
// loads a level, lays a road and adds the car; the tests then place the car, obstacles or trigger
// boxes and advance the physics by a fixed number of steps. Results are read from the flow's
// gameOver flag, the controls' visibility, the result screens and the controller's own records.
// Each play() starts a new level, so cases in a loop do not inherit damage, counts or a loss.
class CarControllerTest : public LevelRigFixture {
protected:
    // Loads the level at `index`, lays a road and puts the game's first car on it.
    void play(int index = 5, const Vec3& at = Vec3(0, 0.05f, 0), const pk::Quat& rotation = pk::identityRotation()) {
        launchLevel(index);
        auto& road = pk::create("Road");
        road.isStatic = true;
        // The box is 1 high, so its top lies at y = 0, and it reaches 40 to each side. The default
        // start of 0.05 puts the car just above it.
        road.transform().setPosition(Vec3(0, -0.5f, 0));
        road.add<pk::BoxCollider>().size = Vec3(80, 1, 80);
        auto& car = pk::instantiate(scenes::carTemplate(0));
        car.transform().setPosition(at);
        car.transform().setRotation(rotation);
        carObject = car;
        // One step lets the car start. The check after it makes sure that Instance is this car and
        // not one from an earlier level.
        steps(1);
        ASSERT_EQ(CarController::Instance.get(), car.get<CarController>());
    }
    void steps(int n) { step(n, kStep); }
    // Lets the car come to rest on its wheels, so that later contacts are only those the test
    // makes.
    void settle() { steps(60); }

    // Valid only after play(). The tests that place their own car without play() must not use this
    // or the accessors built on it.
    pk::SceneObject& car() { return *carObject; }
    CarController& rules() { return *car().get<CarController>(); }
    pk::Vehicle& vehicle() { return *car().get<pk::Vehicle>(); }
    pk::RigidBody& body() { return *car().get<pk::RigidBody>(); }
    bool over() { return flow().gameOver; }
    // Reads the right-hand canvas alone, which is enough after showControls() has switched both
    // on: a GameOver call hides it again.
    bool controlsShown() { return CanvasHeader::Instance->RHSC->activeSelf(); }
    // A level already decided: GameOver only hides the controls; show them again to see it.
    void showControls() {
        CanvasHeader::Instance->RHSC->setActive(true);
        CanvasHeader::Instance->LHSC->setActive(true);
    }

    // A box is either dynamic, with a rigid body of mass 20, or marked static. The mark matters
    // beyond physics, since the car records obstacles that can move and not static ones.
    pk::SceneObject& box(const std::string& name, const std::string& tag, const Vec3& at, const Vec3& size,
                         bool dynamic = false, bool trigger = false) {
        auto& o = pk::create(name);
        o.tag = tag;
        o.transform().setPosition(at);
        auto& c = o.add<pk::BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        if (dynamic) o.add<pk::RigidBody>().setMass(20.0f);
        else o.isStatic = true;
        return o;
    }
    // A light crate dropped onto the car's hood: a gentle first contact with a known object.
    pk::SceneObject& dropOnHood(const std::string& name, const std::string& tag = "Untagged") {
        // Given in the car's own space, 1.6 up and 1.2 forward, so the crate lands on the hood
        // wherever the car stands and faces.
        const Vec3 hood = car().transform().transformPoint(Vec3(0, 1.6f, 1.2f));
        return box(name, tag, hood, Vec3(0.4f), true);
    }
    void setDamage(pk::PartKind part, float percent) {
        // Clears earlier damage from all parts, so the part under test is the only one that can
        // reach a limit.
        vehicle().repair();
        vehicle().addDamage(part, percent);
        steps(1);  // the readout picks it up on the frame
        ASSERT_FLOAT_EQ(readout(part), percent);
    }
    // The doors share one figure, as each other part kind has its own.
    static float readout(pk::PartKind part) {
        const Get_Damege_data& d = *Get_Damege_data::Instance;
        switch (part) {
            case pk::PartKind::Hood: return d.damagePercentageHood;
            case pk::PartKind::Trunk: return d.damagePercentageTrunk;
            case pk::PartKind::Door: return d.damagePercentageDoors;
            case pk::PartKind::FrontBumper: return d.damagePercentageBumperF;
            case pk::PartKind::RearBumper: return d.damagePercentageBumperR;
        }
        // Reached only for a part kind not listed above. No test asks for -1, so setDamage would
        // fail on it.
        return -1;
    }

    // Set by play(); a second play() in the same test points it at the new car.
    pk::Ref<pk::SceneObject> carObject;
};

// --- falling and flying -------------------------------------------------------------------

TEST_F(CarControllerTest, FallingBelowMinusFiveLosesOnThatFrame) {
    // The limit is exclusive: exactly -5 is still allowed, and a thousandth below it loses.
    struct Case {
        float y;
        bool loses;
    } cases[] = {{-5.0f, false}, {-5.001f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        play();
        body().setKinematic(true);  // held exactly where put
        car().transform().setPosition(Vec3(0, c.y, 0));
        steps(1);
        EXPECT_EQ(over(), c.loses);
        // A car held at -5 must not lose later either, and 30 steps are far too few for the
        // airborne limit to play a part.
        steps(30);
        EXPECT_EQ(over(), c.loses);
    }
}

TEST_F(CarControllerTest, AirborneForMoreThan500FramesLoses) {
    play(5, Vec3(0, 30, 0));
    body().setUseGravity(false);  // hangs in the air, wheels off the ground
    steps(1);
    while (rules().notGroundedCount() < 500 && !over()) steps(1);
    // The loop above also stops on over(), so an early loss is reported here instead of looping
    // forever.
    ASSERT_EQ(rules().notGroundedCount(), 500);
    EXPECT_FALSE(over()) << "500 frames in the air are allowed";
    steps(1);
    EXPECT_TRUE(over()) << "the 501st loses";
    // The loss itself resets the count, from what would be 501 back to 0.
    EXPECT_EQ(rules().notGroundedCount(), 0);
    steps(20);
    EXPECT_EQ(rules().notGroundedCount(), 0) << "no count while the level is decided";
}

TEST_F(CarControllerTest, LandingResetsTheAirborneCount) {
    play(5, Vec3(0, 3, 0));
    // After 0.2 seconds the car has fallen only about 0.2 of its 3 units, so it is certainly still
    // in the air.
    steps(10);
    EXPECT_GT(rules().notGroundedCount(), 0);
    settle();
    EXPECT_TRUE(vehicle().isGrounded());
    EXPECT_EQ(rules().notGroundedCount(), 0);
    EXPECT_FALSE(over());
}

// --- parking -----------------------------------------------------------------------------

class ParkingTest : public CarControllerTest {
protected:
    // Reaches from the road's surface to a height of 2 and from z = -4 to z = 4. The tests let the
    // car settle at z = -20, well outside, and then move it in.
    pk::SceneObject& parking() {
        return box("ParkingArea", "Parking", Vec3(0, 1, 0), Vec3(6, 2, 8), false, true);
    }
};

TEST_F(ParkingTest, The76thStayWinsOnceAndLeavingRestarts) {
    play(5, Vec3(0, 0.05f, -20));
    settle();
    auto& area = parking();
    // Only z changes; the settled height is kept, so the car neither drops nor leaves the ground.
    car().transform().setPosition(Vec3(0, car().transform().position().y, 0));
    // The reward is checked as a difference, so the test does not depend on the coins stored
    // before.
    const int coins = pk::settings().getInt("Coins");
    steps(75);
    EXPECT_EQ(rules().WinCount, 75);
    EXPECT_FALSE(over());
    EXPECT_TRUE(TimerScript::Instance->Win) << "the countdown pauses in the area";
    steps(1);
    EXPECT_TRUE(over());
    // Winning jumps the count from 76 to 150, beyond the value that wins, so the steps that follow
    // cannot win again.
    EXPECT_EQ(rules().WinCount, 150);
    EXPECT_EQ(pk::settings().getInt("Coins"), coins + 10);
    steps(100);
    EXPECT_EQ(pk::settings().getInt("Coins"), coins + 10) << "won once";

    // Out and back in: the count starts again from 0.
    car().transform().setPosition(Vec3(0, car().transform().position().y, -20));
    // The car was moved by hand, so the physics needs to step before the trigger reports that it
    // left.
    steps(2);
    EXPECT_EQ(rules().WinCount, 0);
    EXPECT_FALSE(TimerScript::Instance->Win);
    car().transform().setPosition(Vec3(0, car().transform().position().y, 0));
    // Ten steps inside give exactly 10: nothing is left of the earlier stay.
    steps(10);
    EXPECT_EQ(rules().WinCount, 10);
    (void)area;
}

TEST_F(ParkingTest, HeadingTestOfThreeLevels) {
    // The y component of the car's rotation quaternion is sin(yaw / 2).
    auto yawFor = [](float qy) { return glm::degrees(2.0f * std::asin(qy)); };
    // Levels 17 and 19 want the component near 0: 0 and -0.1 win, 0.2 and -0.16 do not. Level 18
    // wants about -0.7, with -0.5 and -0.9 both too far off. Level 5 has no heading test, so 0.5
    // wins there and logs neither line.
    struct Case {
        int level;
        // The y component wanted. yawFor turns it into an angle, so -0.7 becomes about -88.9
        // degrees and 0.5 becomes 60.
        float qy;
        bool wins;
        const char* line;
    } cases[] = {
        {17, 0.0f, true, "Win2"},  {17, 0.2f, false, ""},   {19, -0.1f, true, "Win2"}, {19, -0.16f, false, ""},
        {18, -0.7f, true, "Win3"}, {18, -0.5f, false, ""},  {18, -0.9f, false, ""},    {5, 0.5f, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " at " + std::to_string(c.qy));
        play(c.level, Vec3(0, 0.05f, -20), yaw(yawFor(c.qy)));
        settle();
        // Added after the car has settled elsewhere, so the stay begins only with the move on the
        // next line.
        parking();
        car().transform().setPosition(Vec3(0, car().transform().position().y, 0));
        // Without this a "Win2" or "Win3" logged by an earlier case would still be found.
        pk::Log::clear();
        steps(200);
        const pk::Quat q = car().transform().rotation();
        // q and -q are the same rotation, so y is read with the sign it has when w is not
        // negative.
        EXPECT_NEAR(q.w < 0 ? -q.y : q.y, c.qy, 1e-3f) << "the car kept its heading";
        EXPECT_EQ(over(), c.wins);
        if (c.wins)
            EXPECT_GE(rules().WinCount, 150) << "counts on past 150 without firing again";
        else
            EXPECT_EQ(rules().WinCount, 0) << "a wrong heading neither counts nor resets";
        EXPECT_TRUE(TimerScript::Instance->Win) << "paused whatever the heading";
        // Both lines are compared in each case, so the wrong one appearing fails as well as the
        // right one missing.
        EXPECT_EQ(pk::Log::contains("Win2"), std::string(c.line) == "Win2");
        EXPECT_EQ(pk::Log::contains("Win3"), std::string(c.line) == "Win3");
    }
}

TEST_F(ParkingTest, HeadingReadsTheSameForEitherSignOfTheRotation) {
    // -q is the same rotation as q; a car turned -90 degrees is parked right in level 18
    // however its rotation happens to be written.
    play(18, Vec3(0, 0.05f, -20));
    settle();
    // Keeps the physics from turning the car and writing its rotation anew with the other sign.
    body().setKinematic(true);
    parking();
    car().transform().setPosition(Vec3(0, car().transform().position().y, 0));
    const pk::Quat q = yaw(-90.0f);
    // The y component of -90 degrees is about -0.707; with all four parts negated it becomes 0.707
    // for the same heading.
    car().transform().setRotation(pk::Quat(-q.w, -q.x, -q.y, -q.z));
    // Confirms that the flipped sign was kept. Otherwise the test would only repeat the ordinary
    // case.
    ASSERT_GT(car().transform().rotation().y, 0.0f);
    // Four more than the 76 steps a win needs.
    steps(80);
    EXPECT_TRUE(over());
    EXPECT_TRUE(pk::Log::contains("Win3"));
}

// --- crashes -----------------------------------------------------------------------------

TEST_F(CarControllerTest, HeavyDamageLosesOnAnyContactButAFloor) {
    // The limit of 90 is inclusive, and 89.5 is not enough. "Floor" in the other object's name
    // exempts the contact. On a level already decided the front bumper does nothing more, while
    // the rear bumper still leads to a GameOver call.
    struct Case {
        pk::PartKind part;
        float percent;
        const char* hitName;
        bool levelOver;
        bool gameOverCalled;
    } cases[] = {
        {pk::PartKind::FrontBumper, 90.0f, "Crate", false, true},
        {pk::PartKind::FrontBumper, 89.5f, "Crate", false, false},
        {pk::PartKind::Hood, 90.0f, "Crate", false, true},
        {pk::PartKind::Door, 95.0f, "Crate", false, true},
        {pk::PartKind::Trunk, 90.0f, "Crate", false, true},
        {pk::PartKind::RearBumper, 90.0f, "FloorTile", false, false},
        {pk::PartKind::FrontBumper, 90.0f, "Crate", true, false},
        {pk::PartKind::RearBumper, 90.0f, "Crate", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hitName) + " " + std::to_string(static_cast<int>(c.part)) + " " +
                     std::to_string(c.percent) + (c.levelOver ? " over" : " running"));
        play();
        settle();
        // Set after the car has settled, so the contacts of settling cannot use the damage.
        setDamage(c.part, c.percent);
        if (c.levelOver) flow().gameOver = true;
        showControls();
        dropOnHood(c.hitName);
        steps(40);
        // On a decided level gameOver is true from the start and cannot reveal another call, so
        // the hidden controls are the sign.
        EXPECT_EQ(!controlsShown(), c.gameOverCalled);
        // With the level still running the flag must agree with the controls.
        if (!c.levelOver) EXPECT_EQ(over(), c.gameOverCalled);
    }
}

TEST_F(CarControllerTest, DeathFloorLosesWhateverTheDamage) {
    // play() is not used, because its road would cover the floor under test.
    launchLevel(5);
    box("Lava", "DeathFloor", Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
    // On its side, so the body itself lands on the floor (the wheels only cast rays).
    auto& c = pk::instantiate(scenes::carTemplate(1));
    c.transform().setPosition(Vec3(0, 1.5f, 0));
    c.transform().setRotation(glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1)));
    // Long enough for the car to fall onto its side; no damage is set, so the tag alone must lose
    // the level.
    steps(60);
    EXPECT_TRUE(over());
}

TEST_F(CarControllerTest, ObstacleAtHalfDamageLosesEvenOnAGentleTouch) {
    // For obstacles the limit is 50, inclusive, and 49 survives. As with the 90 rule, a decided
    // level silences the front bumper but not the door.
    struct Case {
        pk::PartKind part;
        float percent;
        bool levelOver;
        bool gameOverCalled;
    } cases[] = {
        {pk::PartKind::FrontBumper, 50.0f, false, true},
        {pk::PartKind::FrontBumper, 49.0f, false, false},
        {pk::PartKind::RearBumper, 50.0f, false, true},
        {pk::PartKind::FrontBumper, 50.0f, true, false},
        {pk::PartKind::Door, 50.0f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.part)) + " " + std::to_string(c.percent));
        play();
        settle();
        setDamage(c.part, c.percent);
        if (c.levelOver) flow().gameOver = true;
        showControls();
        // "Floor" in its name: the 90 rule's exception does not apply to obstacles.
        auto& cone = dropOnHood("FloorCone", "Obstacle");
        // Gives the obstacle the marker that it is expected to have; the test of obstacles without
        // one comes later.
        pk::create("HitMarker", &cone).setActive(false);
        steps(40);
        EXPECT_EQ(!controlsShown(), c.gameOverCalled);
        EXPECT_GE(vehicle().damagePercentage(c.part), c.percent) << "the touch itself did no damage to speak of";
        // The contact may add less than one point, so 49 cannot reach 50 by the impact itself and
        // the result depends on the damage set above.
        EXPECT_LT(vehicle().damagePercentage(c.part), c.percent + 1.0f);
    }
}

TEST_F(CarControllerTest, WallSoundsAndConeIsRecordedOnceWithItsFirstPose) {
    play();
    settle();
    // A wall: static, no rigid body. Touched from behind by reversing into it.
    box("Wall", "Obstacle", Vec3(0, 1, -3.2f), Vec3(6, 2, 0.4f));
    // The wall's near face is at z = -3. In 40 steps the car can back up by at most 1.6 units,
    // enough to touch it at low speed.
    body().setVelocity(Vec3(0, 0, -2));
    steps(40);
    EXPECT_TRUE(played(effects(), "StealBarrierHit"));
    EXPECT_EQ(rules().recordedObstacles(), 0) << "static: not recorded";
    EXPECT_TRUE(rules().obstaclesList.empty());

    auto& cone = dropOnHood("Cone", "Obstacle");
    auto& marker = pk::create("HitMarker", &cone);
    // Hidden first, so finding it active later proves that the contact showed it.
    marker.setActive(false);
    // Drops the wall's sound, so the check below speaks of the cone alone.
    effects().clearHistory();
    steps(3);
    // Stops at the step that makes the record. The limit of 60 keeps a missed contact from looping
    // forever.
    for (int i = 0; i < 60 && rules().recordedObstacles() == 0; ++i) steps(1);
    ASSERT_EQ(rules().recordedObstacles(), 1);
    EXPECT_TRUE(marker.activeSelf()) << "the hit marker shows";
    ASSERT_EQ(rules().obstaclesList.size(), 1u);
    // The list holds the markers, not the obstacles, which are kept in HitObjects.
    EXPECT_EQ(rules().obstaclesList[0].get(), &marker);
    EXPECT_FALSE(played(effects(), "StealBarrierHit"));
    // A copy, to show that a later contact does not overwrite the recorded pose.
    const Vec3 firstPose = rules().HitObjects.position[0];

    // Lifted off and dropped again: a second first contact, still one record.
    cone.transform().setPosition(car().transform().transformPoint(Vec3(0, 2.2f, 0.8f)));
    // Removes the speed of the first fall, so the second drop is again a gentle one.
    cone.get<pk::RigidBody>()->setVelocity(Vec3(0));
    steps(60);
    EXPECT_EQ(rules().recordedObstacles(), 1);
    EXPECT_EQ(rules().HitObjects.position[0], firstPose);
    EXPECT_EQ(rules().HitObjects.Obstacle[0].get(), &cone);
    // The position, rotation and Obstacle lists share one index, so they must grow together and
    // stay at one entry.
    EXPECT_EQ(rules().HitObjects.rotation.size(), 1u);
}

TEST_F(CarControllerTest, PlaneObstaclesAreNotRecorded) {
    play();
    settle();
    // "Plane" in the name keeps an obstacle out of the records, although it is movable and tagged
    // like the cone.
    auto& plane = dropOnHood("PlaneSheet", "Obstacle");
    pk::create("HitMarker", &plane).setActive(false);
    steps(60);
    EXPECT_EQ(rules().recordedObstacles(), 0);
    EXPECT_EQ(rules().obstaclesList.size(), 1u) << "its marker still shows";
}

TEST_F(CarControllerTest, ObstaclesMissingAMarkerOrABodyAreStillRecordedAndRestored) {
    play(5, Vec3(0, 0.05f, -10));
    settle();
    // Placed around the standing car, so two steps are enough to take it. The revive below then
    // has a checkpoint to return to.
    auto& checkpoint = box("CheckPoint", "CheckPoint", car().transform().position() + Vec3(0, 1, 0), Vec3(6, 2, 6),
                           false, true);
    steps(2);
    ASSERT_TRUE(rules().LastCheckpoint);
    // A movable obstacle without its hit marker, and a bodiless one not marked static.
    auto& bare = dropOnHood("BareCone", "Obstacle");
    // Close behind the car and as wide as 4 units, so that backing up slowly is sure to meet it.
    auto& block = box("LooseBlock", "Obstacle", car().transform().position() + Vec3(0, 0.75f, -2.35f), Vec3(4, 1, 0.4f));
    // box() marks anything without a body as static; this undoes the mark, so the block counts as
    // movable.
    block.isStatic = false;
    body().setVelocity(Vec3(0, 0, -1.5f));
    for (int i = 0; i < 60 && rules().recordedObstacles() < 2; ++i) steps(1);
    ASSERT_EQ(rules().recordedObstacles(), 2);
    EXPECT_TRUE(pk::Log::contains("no hit marker"));
    // The list stays empty because neither obstacle has a marker to add, yet both were recorded
    // above.
    EXPECT_TRUE(rules().obstaclesList.empty());
    const Vec3 blockAt = block.transform().position();

    flow().GameOver(false);
    // Nothing in the physics moves a block without a body, so it is shifted by hand. Its return
    // shows that the recorded pose was used.
    block.transform().setPosition(blockAt + Vec3(0, 0, -1));
    rules().Revive();
    EXPECT_EQ(block.transform().position(), blockAt);
    EXPECT_TRUE(bare.get<pk::RigidBody>()->isKinematic());
    EXPECT_FALSE(over());
    (void)checkpoint;
}

// --- the car's own trigger volumes ----------------------------------------------------------

TEST_F(CarControllerTest, RoofAndUndersideTriggers) {
    // The roof loses on "Floor", on a tag that merely contains "DeathFloor", and on "Container",
    // but not on "Road". The underside loses on "Incline" and "Container", while "Floor" is
    // harmless there.
    struct Case {
        const char* name;
        const char* tag;
        bool upsideDown;  // else: a low block under the car, between the wheels
        bool loses;
    } cases[] = {
        {"Ground", "Floor", true, true},          {"Ground", "DeathFloorish", true, true},
        {"Ground", "Container", true, true},      {"Ground", "Road", true, false},
        {"Kerb", "Incline", false, true},         {"Kerb", "Container", false, true},
        {"Kerb", "Floor", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + (c.upsideDown ? " roof" : " underside"));
        // Each case lays its own ground, because the tag of what the car touches is the thing
        // tested.
        launchLevel(5);
        if (c.upsideDown) {
            box(c.name, c.tag, Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
            auto& car = pk::instantiate(scenes::carTemplate(0));
            car.transform().setPosition(Vec3(0, 1.8f, 0));
            // A half turn about the long axis puts the roof down, so the car falls onto its roof
            // trigger.
            car.transform().setRotation(glm::angleAxis(glm::radians(180.0f), Vec3(0, 0, 1)));
        } else {
            box("Road", "Road", Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
            // The block is 0.2 high and 0.6 wide, low and narrow enough to lie between the wheels
            // that stand on the road.
            box(c.name, c.tag, Vec3(0, 0.1f, 0), Vec3(0.6f, 0.2f, 1.0f));
            auto& car = pk::instantiate(scenes::carTemplate(0));
            car.transform().setPosition(Vec3(0, 0.05f, 0));
        }
        // 120 steps stay far below the 500 allowed in the air, so a car on its roof cannot lose by
        // that rule and blur the "Road" case.
        steps(120);
        EXPECT_EQ(over(), c.loses);
    }
}

// --- checkpoints and the revive ---------------------------------------------------------------

TEST_F(CarControllerTest, CheckpointsAreTakenOnlyWhileTheLevelRuns) {
    play(5, Vec3(0, 0.05f, -10));
    settle();
    auto& first = box("CheckPoint1", "CheckPoint", Vec3(0, 1, 0), Vec3(6, 2, 1), false, true);
    auto& second = box("CheckPoint2", "CheckPoint", Vec3(0, 1, 10), Vec3(6, 2, 1), false, true);
    EXPECT_FALSE(rules().LastCheckpoint);
    car().transform().setPosition(Vec3(0, car().transform().position().y, 0));
    steps(2);
    EXPECT_EQ(rules().LastCheckpoint.get(), &first);
    // Decides the level before the car reaches the second checkpoint, which must then leave the
    // first one in place.
    flow().gameOver = true;
    car().transform().setPosition(Vec3(0, car().transform().position().y, 10));
    steps(2);
    EXPECT_EQ(rules().LastCheckpoint.get(), &first);
    (void)second;
}

TEST_F(CarControllerTest, ReviveRestoresTheLevelAndASecondCrashEndsItAgain) {
    play(5, Vec3(0, 0.05f, -10));
    // Chooses the left-hand layout, so the revive has to show that canvas alone instead of simply
    // switching both on.
    DataManager::Instance->handelingControls = "LHS";
    settle();
    // A checkpoint with a heading of its own.
    auto& checkpoint = box("CheckPoint", "CheckPoint", Vec3(0, 1, -10), Vec3(6, 2, 3), false, true);
    // The car itself faces 0 degrees, so a heading of 30 after the revive can only come from the
    // checkpoint.
    checkpoint.transform().setRotation(yaw(30.0f));
    steps(2);
    ASSERT_EQ(rules().LastCheckpoint.get(), &checkpoint);

    auto& cone = dropOnHood("Cone", "Obstacle");
    auto& marker = pk::create("HitMarker", &cone);
    marker.setActive(false);
    for (int i = 0; i < 60 && rules().recordedObstacles() == 0; ++i) steps(1);
    ASSERT_EQ(rules().recordedObstacles(), 1);
    // Copied from the record at the first contact, before the cone moves on and before the revive
    // empties the lists.
    const Vec3 conePose = rules().HitObjects.position[0];
    const pk::Quat coneRotation = rules().HitObjects.rotation[0];
    steps(30);  // the cone rolls off somewhere

    // Drive off the course and lose.
    vehicle().addDamage(pk::PartKind::Hood, 30);
    // Lets the car be placed at y = -6, below the limit of -5, without the physics moving it.
    body().setKinematic(true);
    car().transform().setPosition(Vec3(0, -6, 30));
    steps(1);
    ASSERT_TRUE(over());
    // Made dynamic again, because the velocity and frozen rotation checked after the revive are
    // those of a moving body.
    body().setKinematic(false);
    // The lose screen does not open with the loss but some time later, so the test waits before
    // looking for it.
    runSeconds(1.6, kStep);
    ASSERT_TRUE(lose().activeSelf());
    EXPECT_FLOAT_EQ(kestrel(), AudioManager::kSilentDecibels);

    rules().Revive();
    EXPECT_FALSE(lose().activeSelf());
    EXPECT_FALSE(over());
    EXPECT_EQ(vehicle().damagePercentage(pk::PartKind::Hood), 0.0f);
    // The stored volume is linear and the mixer works in decibels: 20 * log10(0.5), for example,
    // is about -6.02.
    EXPECT_NEAR(kestrel(), 20.0f * std::log10(pk::settings().getFloat("sVol")), 1e-4f);
    EXPECT_FALSE(CanvasHeader::Instance->RHSC->activeSelf());
    EXPECT_TRUE(CanvasHeader::Instance->LHSC->activeSelf());
    EXPECT_FALSE(marker.activeSelf());
    EXPECT_EQ(cone.transform().position(), conePose);
    // The absolute dot product of two unit quaternions is 1 when they are the same rotation,
    // whichever sign each one has.
    EXPECT_NEAR(std::fabs(glm::dot(cone.transform().rotation(), coneRotation)), 1.0f, 1e-6f);
    EXPECT_TRUE(cone.get<pk::RigidBody>()->isKinematic());
    EXPECT_EQ(car().transform().position(), checkpoint.transform().position());
    EXPECT_NEAR(std::fabs(glm::dot(car().transform().rotation(), checkpoint.transform().rotation())), 1.0f, 1e-6f);
    EXPECT_EQ(body().velocity(), Vec3(0));
    EXPECT_TRUE(body().freezeRotation());

    // 0.9 and then 0.2 seconds bracket the release one second after the revive: still frozen at
    // 0.9, free at 1.1.
    runSeconds(0.9, kStep);
    EXPECT_TRUE(body().freezeRotation()) << "still frozen just before the second";
    EXPECT_EQ(cone.transform().position(), conePose) << "kinematic: stays put";
    runSeconds(0.2, kStep);
    EXPECT_FALSE(body().freezeRotation());
    // The records are emptied by the same delayed step that frees the rotation, so obstacles hit
    // afterwards start new lists.
    EXPECT_EQ(rules().recordedObstacles(), 0);
    EXPECT_TRUE(rules().HitObjects.position.empty());
    EXPECT_TRUE(rules().HitObjects.rotation.empty());
    EXPECT_TRUE(rules().obstaclesList.empty());
    EXPECT_TRUE(cone.get<pk::RigidBody>()->isKinematic()) << "for the rest of the level";
    EXPECT_FALSE(over());

    // A second crash ends the level again and the lose screen opens again.
    body().setKinematic(true);
    car().transform().setPosition(Vec3(0, -6, 30));
    // The revive must have cleared the decided state fully, or this fall would go unnoticed.
    steps(1);
    EXPECT_TRUE(over());
    runSeconds(1.6, kStep);
    EXPECT_TRUE(lose().activeSelf());
}

TEST_F(CarControllerTest, ReviveWithoutACheckpointLeavesTheCarWhereItIs) {
    play();
    settle();
    // Ends the level directly and without any checkpoint touched, so the revive has no pose to
    // return to.
    flow().GameOver(false);
    const Vec3 at = car().transform().position();
    rules().Revive();
    EXPECT_EQ(car().transform().position(), at);
    // The missing checkpoint is only logged; the rest of the revive still runs and the level goes
    // on.
    EXPECT_FALSE(over());
    EXPECT_TRUE(pk::Log::contains("without a checkpoint"));
}

TEST_F(CarControllerTest, ControlTypeFollowsTheStoredLayout) {
    // These are the values that the header's side switch stores: 0 and 1 with "SC", 2 and 3 with
    // "BC". The side makes no difference to the control type.
    struct Case {
        int hanTog;
        pk::MobileControlType type;
    } cases[] = {{0, pk::MobileControlType::SteeringWheel},
                 {1, pk::MobileControlType::SteeringWheel},
                 {2, pk::MobileControlType::TouchScreen},
                 {3, pk::MobileControlType::TouchScreen}};
    for (const Case& c : cases) {
        launchLevel(5);
        // Must come before the car is created, since the creation reads it and no step follows.
        DataManager::Instance->HanTog = c.hanTog;
        // Stopped on purpose, so the scale of 1 found below must have been set by creating the
        // car.
        pk::Time::setTimeScale(0.0);
        pk::instantiate(scenes::carTemplate(2));
        EXPECT_EQ(pk::VehicleSettings::mobileControlType, c.type) << c.hanTog;
        EXPECT_EQ(pk::Time::timeScale(), 1.0) << "creation sets the time scale";
    }
}

TEST(CarTemplatesTest, FourPlayerCarsThatDifferInMassAndLook) {
    // This test has no fixture, so it makes its own engine, which must exist before the first
    // instantiate and outlive the cars.
    pk::Engine engine;
    const auto templates = scenes::carTemplates();
    ASSERT_EQ(templates.size(), 4u);
    // Sets drop duplicates, so a size of 4 at the end means that no two cars share a mass; `looks`
    // does the same for the appearance.
    std::set<float> masses;
    std::set<std::string> looks;
    for (const auto& t : templates) {
        auto& car = pk::instantiate(t);
        EXPECT_EQ(car.tag, "Player");
        ASSERT_NE(car.get<pk::RigidBody>(), nullptr);
        masses.insert(car.get<pk::RigidBody>()->mass());
        ASSERT_NE(car.get<pk::Vehicle>(), nullptr);
        EXPECT_EQ(car.get<pk::Vehicle>()->wheels.size(), 4u);
        EXPECT_NE(car.get<CarController>(), nullptr);
        EXPECT_NE(car.get<Get_Damege_data>(), nullptr);
        auto* deform = car.get<Deform>();
        ASSERT_NE(deform, nullptr);
        EXPECT_FALSE(deform->collisionSounds.empty());
        // ASSERT, because filter[0] is used on the lines that follow.
        ASSERT_EQ(deform->filter.size(), 1u);
        EXPECT_TRUE(pk::contains(deform->filter[0]->object().name, "Body"));
        EXPECT_EQ(deform->filter[0]->vertexCount() > 0, true);
        looks.insert(deform->filter[0]->appearance);
        ASSERT_NE(car.find("RoofTrigger"), nullptr);
        EXPECT_NE(car.find("RoofTrigger")->get<CarRoofTrigger>(), nullptr);
        EXPECT_TRUE(car.find("RoofTrigger")->get<pk::BoxCollider>()->isTrigger);
        ASSERT_NE(car.find("UnderTrigger"), nullptr);
        EXPECT_NE(car.find("UnderTrigger")->get<Carundertrigger>(), nullptr);
        EXPECT_TRUE(car.find("UnderTrigger")->get<pk::BoxCollider>()->isTrigger);
    }
    EXPECT_EQ(masses.size(), 4u);
    EXPECT_EQ(looks.size(), 4u);
    // The second argument asks for a finer body mesh, and the count must reach at least 4900
    // vertices.
    auto& heavy = pk::instantiate(scenes::carTemplate(0, scenes::kBenchBodyVertices));
    EXPECT_GE(heavy.get<Deform>()->filter[0]->vertexCount(), 4900u);
}

}  // namespace
