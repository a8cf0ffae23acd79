// The chase camera rig following a car driven by real physics (no gravity, no ground: the
// velocity set is the velocity the rig reads).
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/engine/StoredSettings.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/Vehicle.h"
#include "scenes/CarRig.h"
#include "world/CameraClearance.h"
#include "world/CameraView.h"
#include "world/Custom_cam_Script.h"
#include "platform/visual/Camera.h"
#include "world/VehicleCamera.h"

namespace {

using pk::Vec3;

// Degrees from +z towards +x, so a car facing +x reads 90. Pitch does not change the answer as
// long as the forward vector keeps a horizontal part.
float headingDeg(const pk::Quat& q) {
    const Vec3 f = q * Vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
}
// The heights of the right and up vectors are sin(roll) and cos(roll), both scaled by the cosine
// of the pitch. The scale cancels in atan2, so a rig that looks down at the car still reads its
// true roll.
float rollDeg(const pk::Quat& q) {
    const Vec3 r = q * Vec3(1, 0, 0), u = q * Vec3(0, 1, 0);
    return glm::degrees(std::atan2(r.y, u.y));
}
// Wrapped into (-180, 180].
float wrap(float a) {
    // fmod keeps the sign and leaves a value within one turn, so a single correction of 360 is
    // enough. For example 10 - 350 = -340 becomes 20.
    a = std::fmod(a, 360.0f);
    if (a > 180.0f) a -= 360.0f;
    if (a <= -180.0f) a += 360.0f;
    return a;
}

// Shared ground for the camera tests: an engine, a car, the rig the scenes build, and frames of a
// sixtieth of a second. The subclasses below add walls and stored views to it.
class VehicleCameraTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    // Clears messages left by earlier tests, because one test looks for a warning in the log.
    void SetUp() override { pk::Log::clear(); }

    // A body that keeps whatever velocity and heading the test gives it: no gravity, frozen
    // rotation and no sleeping, so even a crawl of 2 km/h is not put to rest. The default tag is
    // the one the rig searches for; tests that hand the car over themselves pass another.
    pk::SceneObject& makeCar(const Vec3& at = Vec3(0), float headingDegrees = 0.0f, const std::string& tag = "Player") {
        auto& car = pk::create("Car");
        car.tag = tag;
        car.transform().setPosition(at);
        car.transform().setRotation(glm::angleAxis(glm::radians(headingDegrees), Vec3(0, 1, 0)));
        auto& body = car.add<pk::RigidBody>();
        body.setUseGravity(false);
        body.setFreezeRotation(true);
        body.setAllowSleeping(false);
        pk::create("Body", &car).add<pk::BoxCollider>().size = Vec3(1.8f, 1.2f, 4.0f);
        return car;
    }
    VehicleCamera& makeRig() {
        auto& rig = scenes::buildCameraRig(engine.activeScene());
        return *rig.get<VehicleCamera>();
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) engine.frame(kFrame);
    }
    static void drive(pk::SceneObject& car, const Vec3& velocity) { car.get<pk::RigidBody>()->setVelocity(velocity); }
    // Where the rig stands seen from the car, as a heading.
    static float rigBearing(const VehicleCamera& rig, const pk::SceneObject& car) {
        const Vec3 d = car.transform().position() - rig.transform().position();
        return glm::degrees(std::atan2(d.x, d.z));
    }

    pk::Engine engine;
};

// The rig is given no car and has to find it by its tag. At rest it stands 10 behind and 5 above,
// so a car at (3, 1, 2) puts it at (3, 6, -8), aimed 0.75 over the car's position.
TEST_F(VehicleCameraTest, StandingCarSettlesBehindAndAboveLookingJustOverIt) {
    auto& car = makeCar(Vec3(3, 1, 2));
    VehicleCamera& rig = makeRig();
    // Starts away from the resting value, so that reaching 50 shows the rig itself moved it.
    rig.camera()->fieldOfView = 65.0f;
    run(600);
    const Vec3 pos = rig.transform().position();
    EXPECT_NEAR(pos.x, 3.0f, 1e-3f);
    EXPECT_NEAR(pos.y, 1.0f + 5.0f, 1e-3f);
    EXPECT_NEAR(pos.z, 2.0f - 10.0f, 1e-3f);
    const Vec3 toTarget = glm::normalize(Vec3(3, 1.75f, 2) - pos);
    const Vec3 forward = rig.transform().forward();
    EXPECT_NEAR(glm::dot(forward, toTarget), 1.0f, 1e-5f);
    EXPECT_NEAR(rig.camera()->fieldOfView, 50.0f, 1e-3f);
    EXPECT_EQ(rig.playerBody(), car.get<pk::RigidBody>());
}

// The expected view is 50 degrees plus a tenth of the speed in km/h, held from 200 on: 100 gives
// 60, 200 gives 70, and 320 still gives 70.
TEST_F(VehicleCameraTest, FieldOfViewWidensWithSpeedUpTo200) {
    struct Case {
        float kmh, fov;
    } cases[] = {{100.0f, 60.0f}, {200.0f, 70.0f}, {320.0f, 70.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kmh);
        auto& car = makeCar();
        VehicleCamera& rig = makeRig();
        rig.SetPlayerCar(car);
        run(1);
        drive(car, Vec3(0, 0, c.kmh / 3.6f));
        // Four seconds for the eased view to come within 0.05 degrees of its final value.
        run(240);
        EXPECT_NEAR(rig.camera()->fieldOfView, c.fov, 0.05f);
        pk::destroy(car);
        pk::destroy(rig.object());
        // Both objects go and a frame passes before the next case builds its own pair, so the rig
        // under test does not meet the previous car.
        run(1);
    }
}

// Checks both sides of the threshold: 3 km/h backwards swings the rig round, exactly 2 does not,
// so the comparison has to be strict.
TEST_F(VehicleCameraTest, ReversingFasterThan2KmhSwingsTheRigToTheFront) {
    // The float speed that reads exactly 2 km/h backwards in the rig's own arithmetic.
    float exact = -2.0f / 3.6f;
    // -2 / 3.6 is rounded, and multiplying back by 3.6 may miss -2 by a bit. Each pass moves one
    // float step, towards 0 if the product is too negative and towards -1 otherwise, until it
    // matches. The assertion below stops the test if eight steps were not enough.
    for (int i = 0; i < 8 && exact * 3.6f != -2.0f; ++i) exact = std::nextafter(exact, exact * 3.6f < -2.0f ? 0.0f : -1.0f);
    ASSERT_EQ(exact * 3.6f, -2.0f);

    struct Case {
        float vz;
        bool front;
    } cases[] = {{-3.0f / 3.6f, true}, {exact, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vz);
        auto& car = makeCar();
        VehicleCamera& rig = makeRig();
        rig.SetPlayerCar(car);
        run(1);
        drive(car, Vec3(0, 0, c.vz));
        run(300);
        // Compared bit for bit: the slightest change in speed would move the boundary case off the
        // threshold and the result would mean nothing.
        ASSERT_EQ(car.get<pk::RigidBody>()->velocity().z, c.vz) << "nothing slows the car";
        // The absolute value is taken because a rig straight ahead of the car can read as 180 or
        // as just above -180.
        const float bearing = std::fabs(wrap(rigBearing(rig, car)));
        if (c.front) {
            EXPECT_NEAR(bearing, 180.0f, 0.5f) << "the rig looks back at the car from its front";
            EXPECT_GT(rig.transform().position().z, car.transform().position().z);
        } else {
            EXPECT_NEAR(bearing, 0.0f, 0.5f);
        }
        pk::destroy(car);
        pk::destroy(rig.object());
        run(1);
    }
}

// The two limits are separate: a sideways 10 m/s asks for 20, the stored angle stops at 15, and
// the roll seen in the rig's rotation stops at 10. The car's rotation is frozen, so it slides
// without turning and the rig's heading stays out of the result.
TEST_F(VehicleCameraTest, TiltIsBoundedBy15AndTheRollBy10) {
    auto& car = makeCar();
    VehicleCamera& rig = makeRig();
    run(1);
    drive(car, Vec3(10, 0, 0));  // sideways: 2 * vx = 20
    run(300);
    EXPECT_NEAR(rig.tiltAngle, 15.0f, 1e-3f);
    EXPECT_NEAR(rollDeg(rig.transform().rotation()), 10.0f, 1e-2f);
}

// From 350 to 10 is 20 degrees through north or 340 the other way. Easing plain angles would take
// the long way, which the check on each frame catches.
TEST_F(VehicleCameraTest, HeadingTurnsTheShortWayRound) {
    auto& car = makeCar(Vec3(0), 350.0f);
    VehicleCamera& rig = makeRig();
    rig.SetPlayerCar(car);
    run(120);
    EXPECT_NEAR(wrap(headingDeg(rig.transform().rotation()) - 350.0f), 0.0f, 0.1f);

    car.transform().setRotation(glm::angleAxis(glm::radians(10.0f), Vec3(0, 1, 0)));
    float previous = -10.0f;  // heading relative to 0, starting at 350
    for (int i = 0; i < 240; ++i) {
        run(1);
        const float now = wrap(headingDeg(rig.transform().rotation()));
        // A turn the long way would lower the wrapped heading from -10 towards -180 and fail here
        // on its first frames. The upper bound below also rules out overshooting the new heading.
        EXPECT_GE(now, previous - 1e-3f) << "frame " << i << ": always turning through 0, never back through 180";
        EXPECT_LE(now, 10.0f + 1e-3f);
        previous = now;
    }
    EXPECT_NEAR(previous, 10.0f, 0.05f);
}

// The car stands 7 to the side and climbs at 2 m/s, so following it in x would show at once, and a
// height copied straight across would not lag.
TEST_F(VehicleCameraTest, HighwayModeStaysOnTheCentreLineWithItsOwnRotation) {
    auto& car = makeCar(Vec3(7, 0, 0));
    VehicleCamera& rig = makeRig();
    rig.highwayCam = true;
    const pk::Quat authored = glm::angleAxis(glm::radians(20.0f), Vec3(1, 0, 0));
    rig.transform().setRotation(authored);
    rig.transform().setPosition(Vec3(0, 0, -10));
    run(1);
    drive(car, Vec3(0, 2, 200.0f / 3.6f));
    float lastY = rig.transform().position().y;
    for (int i = 0; i < 120; ++i) {
        // The strict comparisons hold the height between two bounds: it rises each frame, yet
        // stays under the car's height plus 5.
        run(1);
        EXPECT_EQ(rig.transform().position().x, 0.0f);
        EXPECT_LT(rig.transform().position().y, car.transform().position().y + 5.0f) << "the height lags";
        EXPECT_GT(rig.transform().position().y, lastY);
        lastY = rig.transform().position().y;
    }
    const pk::Quat q = rig.transform().rotation();
    // A quaternion and its negative are the same rotation, so the size of the dot product is
    // compared and not its sign.
    EXPECT_NEAR(std::fabs(glm::dot(q, authored)), 1.0f, 1e-6f);
    // It follows the car as drawn, which trails the physics by part of a step.
    EXPECT_NEAR(rig.transform().position().z, car.transform().drawnPosition().z - 10.0f, 0.01f);
    // The settled view at 200 km/h is 70 degrees; two seconds of easing have to bring it past 65.
    EXPECT_GT(rig.camera()->fieldOfView, 65.0f) << "the view still follows the speed";
}

// The tagged car at x = 50 is a decoy. Were the tag search to run over the preset, the rig would
// settle there and not at -20.
TEST_F(VehicleCameraTest, CarSetInTheSceneDataIsKeptOverTheTag) {
    makeCar(Vec3(50, 0, 0), 0.0f, "Player");
    auto& chosen = makeCar(Vec3(-20, 0, 0), 0.0f, "Untagged");
    VehicleCamera& rig = makeRig();
    // Set before the first frame, so the rig already has a car when it starts.
    rig.presetPlayerCar(chosen);
    run(300);
    EXPECT_EQ(rig.playerCar(), &chosen.transform());
    EXPECT_NEAR(rig.transform().position().x, -20.0f, 1e-3f);
}

// No frame is run: the call itself has to place the rig, with no easing. The car is untagged, so
// the body can have come only from the car passed in.
TEST_F(VehicleCameraTest, SnapPutsTheRigOnTheCarPitchedDown) {
    auto& car = makeCar(Vec3(4, 2, 9), 90.0f, "Untagged");
    VehicleCamera& rig = makeRig();
    rig.setPlayerCar(&car.transform());
    EXPECT_EQ(rig.transform().position(), Vec3(4, 2, 9));
    // The pitch is multiplied on the right, so it turns about the car's own x axis after its
    // heading. A positive angle there tips +z downwards.
    const pk::Quat expected = car.transform().rotation() * glm::angleAxis(glm::radians(10.0f), Vec3(1, 0, 0));
    EXPECT_NEAR(std::fabs(glm::dot(rig.transform().rotation(), expected)), 1.0f, 1e-6f);
    EXPECT_EQ(rig.playerBody(), car.get<pk::RigidBody>());
}

// Two ways of having no car: none ever found, where the rig warns and stays at the origin, and one
// lost, where it keeps its last place and view.
TEST_F(VehicleCameraTest, IdleWithoutACarAndAfterItIsDestroyed) {
    VehicleCamera& rig = makeRig();
    run(2);
    EXPECT_TRUE(pk::Log::contains("no car tagged \"Player\""));
    EXPECT_EQ(rig.transform().position(), Vec3(0));

    auto& car = makeCar(Vec3(0, 0, 30));
    rig.SetPlayerCar(car);
    run(10);
    pk::destroy(car);
    // One frame passes after the destroy before the reference values are read, so the 30 frames
    // that follow compare a rig that is already idle with itself.
    run(1);
    const Vec3 before = rig.transform().position();
    const float fov = rig.camera()->fieldOfView;
    run(30);
    EXPECT_EQ(rig.playerCar(), nullptr);
    EXPECT_EQ(rig.transform().position(), before);
    EXPECT_EQ(rig.camera()->fieldOfView, fov);
}

// Holds without running a frame, so code that runs in the same frame as the rig's creation can use
// Instance. The camera sits on the rig's first child, which is where the later fixtures look for
// it.
TEST_F(VehicleCameraTest, InstanceIsSetWhenCreated) {
    VehicleCamera& rig = makeRig();
    EXPECT_EQ(VehicleCamera::Instance.get(), &rig);
    EXPECT_EQ(rig.camera(), rig.object().child(0).get<pk::Camera>());
}

// --- the camera kept clear of what would hide the car ---------------------------------------

class CameraClearanceTest : public VehicleCameraTest {
protected:
    // A fixed box, by default on the layer that counts as hiding the car. Its position is the
    // centre: y 1.5 with height 3 stands from 0 to 3.
    pk::SceneObject& block(const char* name, const Vec3& at, const Vec3& size, int layer = CameraClearance::kBlocksViewLayer) {
        auto& o = pk::create(name);
        o.layer = layer;
        o.isStatic = true;
        o.transform().setPosition(at);
        o.add<pk::BoxCollider>().size = size;
        return o;
    }
    static Vec3 cameraAt(const VehicleCamera& rig) { return rig.object().child(0).transform().position(); }
    static float pulledIn(const VehicleCamera& rig) { return rig.object().child(0).get<CameraClearance>()->pulledIn; }
    // Nothing that hides the car between the camera and the point the rig looks at.
    static bool seesTheCar(const VehicleCamera& rig) {
        // The ray ends at the aim point, so what lies beyond the car does not count, and the mask
        // leaves out colliders on other layers, the car's own default one among them.
        const Vec3 from = cameraAt(rig), to = rig.aimPoint();
        return !pk::PhysicsWorld::current().raycast(from, to - from, glm::length(to - from), CameraClearance::kBlocksViewMask);
    }
};

// The rig and its child are judged separately: the clearance moves the camera child and must leave
// the rig's own motion alone. The sight line falls from 5 at the rig to 0.75 at the car and is
// still about 3.3 high at the wall, just over its top of 3, and the camera comes in all the same.
TEST_F(CameraClearanceTest, AWallBehindTheCarBringsTheCameraInWhileTheRigMovesAsWithout) {
    makeCar();
    VehicleCamera& rig = makeRig();
    auto& wall = block("Wall", Vec3(0, 1.5f, -6), Vec3(12, 3, 0.4f));
    run(600);
    // The rig stands where it always does, behind the wall; the camera stands in front of it.
    EXPECT_NEAR(glm::distance(rig.transform().position(), Vec3(0, 5, -10)), 0.0f, 1e-3f);
    // The wall is 0.4 thick around z = -6, so its face towards the car is at -5.8; the camera has
    // to stand more than 0.25 clear of it.
    EXPECT_GT(cameraAt(rig).z, -5.8f + 0.25f);
    EXPECT_TRUE(seesTheCar(rig));
    // Still looking at the car: the camera moved along the rig's line of sight.
    const Vec3 look = glm::normalize(rig.aimPoint() - cameraAt(rig));
    EXPECT_NEAR(glm::dot(look, rig.transform().rotation() * Vec3(0, 0, 1)), 1.0f, 1e-4f);

    // Clear again: back out gently, not in one jump, and all the way in the end.
    wall.setActive(false);
    const float in = pulledIn(rig);
    run(1);
    // After a single frame at least nine tenths of the pull must remain; a jump straight back
    // would leave none.
    EXPECT_GT(pulledIn(rig), 0.9f * in);
    run(300);
    EXPECT_NEAR(pulledIn(rig), 0.0f, 0.01f);
    EXPECT_NEAR(glm::distance(cameraAt(rig), Vec3(0, 5, -10)), 0.0f, 0.02f);
}

// Height does not matter, as the low wall shows with its top at 0.5, far below the sight line.
// Layer and place do: the side wall spans x from 2 to 6 while the line runs along x = 0, and the
// last wall lies behind the rig at z = -10.
TEST_F(CameraClearanceTest, OnlyWhatHidesTheCarInPlanViewBringsItIn) {
    struct Case {
        const char* what;
        Vec3 at, size;
        int layer;
        bool comesIn;
    };
    const Case cases[] = {
        {"a cone's layer is left alone", Vec3(0, 1.5f, -6), Vec3(12, 3, 0.4f), 0, false},
        {"a low wall the rig looks over", Vec3(0, 0, -6), Vec3(12, 1, 0.4f), CameraClearance::kBlocksViewLayer, true},
        {"a wall beside the line", Vec3(4, 1.5f, -6), Vec3(4, 3, 0.4f), CameraClearance::kBlocksViewLayer, false},
        {"a wall beyond the rig", Vec3(0, 1.5f, -11), Vec3(12, 3, 0.4f), CameraClearance::kBlocksViewLayer, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets an engine of its own, so a block from one case cannot hide the car in the
        // next.
        pk::Engine fresh;
        makeCar();
        VehicleCamera& rig = makeRig();
        block("Thing", c.at, c.size, c.layer);
        for (int i = 0; i < 600; ++i) fresh.frame(kFrame);
        EXPECT_EQ(pulledIn(rig) > 0.1f, c.comesIn) << pulledIn(rig);
        // The box is 0.4 thick, so z + 0.2 is its face on the car's side.
        if (c.comesIn) EXPECT_GT(cameraAt(rig).z, c.at.z + 0.2f);
    }
}

// --- the player's views ------------------------------------------------------------------

class CameraViewTest : public VehicleCameraTest {
protected:
    void SetUp() override {
        // The base set-up is called by hand, since overriding it would otherwise skip the clearing
        // of the log.
        VehicleCameraTest::SetUp();
        pk::StoredSettings::setCurrent(&store);
    }
    // The current settings are a pointer to this fixture's member, so it is cleared before the
    // fixture goes away.
    void TearDown() override { pk::StoredSettings::setCurrent(nullptr); }
    static CameraView& views(VehicleCamera& rig) { return *rig.object().child(0).get<CameraView>(); }
    static const pk::Transform& cameraOf(VehicleCamera& rig) { return rig.object().child(0).transform(); }
    pk::StoredSettings store{""};
};

// A stored name that matches no view falls back to the chase view, and so does a missing key. The
// key has to be set before the rig is made, as the view is read from it.
TEST_F(CameraViewTest, TheStoredViewIsShownAndOnlyAChoiceIsStored) {
    struct Case {
        const char* stored;  // nullptr: no key
        CameraView::View shown;
    };
    for (const Case& c : {Case{nullptr, CameraView::View::Chase}, Case{"top", CameraView::View::Top},
                          Case{"bumper", CameraView::View::Bumper}, Case{"sideways", CameraView::View::Chase}}) {
        SCOPED_TRACE(c.stored ? c.stored : "no key");
        pk::Engine fresh;
        pk::StoredSettings own("");
        pk::StoredSettings::setCurrent(&own);
        if (c.stored) own.setString(CameraView::kKey, c.stored);
        makeCar();
        VehicleCamera& rig = makeRig();
        for (int i = 0; i < 5; ++i) fresh.frame(kFrame);
        EXPECT_EQ(views(rig).view(), c.shown);
        EXPECT_EQ(own.hasKey(CameraView::kKey), c.stored != nullptr) << "showing a view writes nothing";
        // The case's own store dies at the end of this pass, so the pointer is moved back to the
        // fixture's before that.
        pk::StoredSettings::setCurrent(&store);
    }
    // The header's taps go round the four and each is stored.
    makeCar();
    VehicleCamera& rig = makeRig();
    run(2);
    for (const char* next : {"high", "top", "bumper", "chase"}) {
        views(rig).NextView();
        EXPECT_EQ(store.getString(CameraView::kKey), next);
    }
}

// A third of a second is 20 frames. The samples fall at frame 1 (about 5% of the time), frame 9
// (45%) and frame 21 (done), which is why the bounds are under 10% and between 30% and 70% of the
// way.
TEST_F(CameraViewTest, AChangeOfViewBlendsOverAThirdOfASecond) {
    makeCar();
    VehicleCamera& rig = makeRig();
    run(600);
    const Vec3 chase = cameraOf(rig).position();
    views(rig).choose(CameraView::View::Top);
    run(1);
    const Vec3 early = cameraOf(rig).position();
    run(8);
    const Vec3 half = cameraOf(rig).position();
    run(12);
    const Vec3 top = cameraOf(rig).position();
    EXPECT_NEAR(glm::distance(top, Vec3(0, 16, 0)), 0.0f, 0.01f) << "straight over the car";
    const float whole = glm::distance(chase, top);
    EXPECT_LT(glm::distance(chase, early), 0.1f * whole) << "no jump";
    EXPECT_GT(glm::distance(chase, half), 0.3f * whole);
    EXPECT_LT(glm::distance(chase, half), 0.7f * whole);
}

// The car faces +x, so "behind" is smaller x. A view that worked along world z and not along the
// car's heading would fail here.
TEST_F(CameraViewTest, EachViewStandsWhereItShould) {
    auto& car = makeCar(Vec3(0), 90.0f);  // heading +x
    VehicleCamera& rig = makeRig();
    run(2);
    CameraView& v = views(rig);
    // Five seconds, long enough for the blend between views and the easing at the new speed to
    // finish.
    auto settle = [&](CameraView::View view, const Vec3& velocity) {
        v.choose(view);
        drive(car, velocity);
        run(300);
    };
    auto forward = [&] { return cameraOf(rig).rotation() * Vec3(0, 0, 1); };

    // High: behind and well above, and it stays behind while the car reverses.
    settle(CameraView::View::High, Vec3(-2, 0, 0));  // 7.2 km/h backwards
    const float carX = car.transform().position().x;
    EXPECT_LT(cameraOf(rig).position().x, carX - 3.0f) << "the chase rig has swung to the front, High has not";
    EXPECT_GT(rig.transform().position().x, carX + 3.0f);
    EXPECT_GT(cameraOf(rig).position().y, 8.0f);
    // A forward y of -0.7 is about 44 degrees below the horizon.
    EXPECT_LT(forward().y, -0.7f) << "steeper than the chase view";

    // Top: straight down, the car's heading up the picture, higher at speed.
    settle(CameraView::View::Top, Vec3(0));
    EXPECT_NEAR(forward().y, -1.0f, 1e-4f);
    // With the camera looking straight down, its up vector is what decides how the picture is
    // turned; it has to lie along the car's heading, here +x.
    EXPECT_NEAR(glm::dot(cameraOf(rig).rotation() * Vec3(0, 1, 0), Vec3(1, 0, 0)), 1.0f, 1e-4f);
    const float still = cameraOf(rig).position().y - car.transform().position().y;
    drive(car, Vec3(15, 0, 0));  // 54 km/h
    run(300);
    EXPECT_GT(cameraOf(rig).position().y - car.transform().position().y, still + 5.0f);

    // Bumper: over the bonnet looking ahead; in reverse gear looking back.
    auto& vehicle = car.add<pk::Vehicle>();
    settle(CameraView::View::Bumper, Vec3(0));
    EXPECT_GT(forward().x, 0.95f);
    EXPECT_NEAR(cameraOf(rig).position().z, 0.0f, 1e-3f);
    vehicle.changeGear(-1);
    run(60);
    // The car stands still here, so it is the gear and not the speed that turns the camera round.
    EXPECT_LT(forward().x, -0.95f);
}

// A followed car that is not the player's gets the chase view, so the camera stands exactly on the
// rig, while the stored choice of Top is left as it was.
TEST_F(CameraViewTest, AReplaysCopyIsFollowedInTheChaseViewAndASwitchedOffRigHandsTheCameraOver) {
    makeCar();
    VehicleCamera& rig = makeRig();
    run(2);
    views(rig).choose(CameraView::View::Top);
    auto& copy = makeCar(Vec3(20, 0, 0), 0.0f, "Untagged");
    rig.SetPlayerCar(copy);
    run(300);
    EXPECT_NEAR(glm::distance(cameraOf(rig).position(), rig.transform().position()), 0.0f, 1e-3f);
    EXPECT_EQ(views(rig).view(), CameraView::View::Top) << "the choice stays for the player's car";

    // A rig switched off hands the camera over: whoever took it places it.
    rig.setEnabled(false);
    rig.object().child(0).transform().setPosition(Vec3(1, 30, 2));
    run(5);
    EXPECT_NEAR(glm::distance(cameraOf(rig).position(), Vec3(1, 30, 2)), 0.0f, 1e-4f);
}

// The script's depth is an offset from the camera tagged MainCamera: -1 + 2 = 1 and -1 - 3 = -4.
// The first extra camera is still there in the second case, at depth 1, and must not be taken as
// the base.
TEST(CustomCamScriptTest, StacksOverTheMainCameraByDepth) {
    pk::Engine engine;
    auto& main = pk::create("Main");
    main.tag = "MainCamera";
    main.add<pk::Camera>().depth = -1.0f;
    struct Case {
        int offset;
        float depth;
    } cases[] = {{2, 1.0f}, {-3, -4.0f}};
    for (const Case& c : cases) {
        auto& extra = pk::create("Extra");
        auto& cam = extra.add<pk::Camera>();
        auto& script = extra.add<Custom_cam_Script>();
        script.cam = cam;
        script.depth = c.offset;
        engine.frame(1.0 / 60.0);
        EXPECT_EQ(cam.depth, c.depth) << c.offset;
    }
}

}  // namespace
