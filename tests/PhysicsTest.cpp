// The physics package on Bullet: bodies, static colliders, triggers, contact reports, ray casts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace {

using pk::Vec3;

// Keeps every contact report its object receives.
class ContactLog : public pk::Component {
    PK_COMPONENT(ContactLog)
public:
    // Reports are copied in, so a test can run many steps first and inspect them afterwards, in
    // order of arrival.
    std::vector<pk::Collision> hits;
    std::vector<std::string> triggers;  // "enter:Other", "exit:Other"
    // Keeping step numbers rather than a count lets a test show that the stays have no gaps and
    // that both sides of an overlap heard about the same steps.
    std::vector<std::int64_t> stayedOn;  // step numbers of the stays
    void onCollisionEnter(const pk::Collision& c) override { hits.push_back(c); }
    // The name is read inside the callback, so the other object must still exist when the report
    // comes; the stored string outlives it.
    void onTriggerEnter(const pk::TriggerContact& t) override { triggers.push_back("enter:" + t.object->name); }
    void onTriggerStay(const pk::TriggerContact&) override { stayedOn.push_back(pk::Time::stepCount()); }
    void onTriggerExit(const pk::TriggerContact& t) override { triggers.push_back("exit:" + t.object->name); }
};

constexpr double kStep = pk::Time::kFixedStep;  // one physics step per frame

// The slab is 1 m thick and centred at y = -0.5, which puts its top face at y = 0; resting heights
// below are measured from there. It gets no rigid body, so it is static geometry.
pk::SceneObject& ground(float size = 40.0f) {
    auto& g = pk::create("Ground");
    g.transform().setLocalPosition(Vec3(0, -0.5f, 0));
    g.add<pk::BoxCollider>().size = Vec3(size, 1, size);
    return g;
}

// The collider keeps its default size, a 1 m cube, so a box resting on the ground has its centre
// at y = 0.5. The body is dynamic until a test calls setKinematic.
pk::SceneObject& box(const std::string& name, Vec3 at, float mass = 1.0f) {
    auto& o = pk::create(name);
    o.transform().setLocalPosition(at);
    o.add<pk::RigidBody>().setMass(mass);
    o.add<pk::BoxCollider>();
    return o;
}

// Gravity is off unless asked for, so a ball flies straight at a constant speed and the step at
// which it reaches something can be worked out from distance and velocity.
pk::SceneObject& ball(const std::string& name, Vec3 at, Vec3 velocity, bool gravity = false) {
    auto& o = pk::create(name);
    o.transform().setLocalPosition(at);
    auto& rb = o.add<pk::RigidBody>();
    rb.setUseGravity(gravity);
    rb.setVelocity(velocity);
    o.add<pk::SphereCollider>().radius = 0.25f;
    return o;
}

void run(pk::Engine& engine, int steps) {
    for (int i = 0; i < steps; ++i) engine.frame(kStep);
}

TEST(PhysicsWorld, BoxFallsAndRestsTheSameWayEveryRun) {
    auto simulate = [] {
        // Each run builds and destroys its own engine, so the second starts from a new world and
        // nothing from the first can influence it.
        pk::Engine engine;
        ground();
        auto& b = box("Box", Vec3(0.3f, 4.0f, -0.2f));
        // The tilt makes the box land on a corner and tumble, so the comparison covers contact
        // solving and not just free fall.
        b.transform().setLocalRotation(pk::fromEulerDegrees(Vec3(20, 35, 10)));
        std::vector<Vec3> path;
        for (int i = 0; i < 200; ++i) {
            // A frame of 1/60 s is shorter than the 0.02 s physics step, so frames and steps do
            // not pair up one to one here, unlike in the tests that use run().
            engine.frame(1.0 / 60.0);
            path.push_back(b.transform().position());
        }
        return path;
    };
    const auto first = simulate();
    const auto second = simulate();
    ASSERT_EQ(first.size(), second.size());
    // The comparison is exact, with no tolerance: a difference in the last bit fails. ASSERT stops
    // at the first frame that diverges, which is the useful one, since later frames only inherit
    // the difference.
    for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "frame " << i;
    EXPECT_NEAR(first.back().y, 0.5f, 0.02f);  // a unit box resting on its face
    EXPECT_LT(first[10].y, 4.0f);
}

// The ball falls 1.75 m before its surface touches, then lies on the floor for the rest of the 150
// steps (3 s). One report per side therefore also shows that a lasting contact is not announced
// again.
TEST(PhysicsWorld, CollisionEnterReachesBothSidesOnceWithTheImpulse) {
    pk::Engine engine;
    auto& floor = ground();
    auto& floorLog = floor.add<ContactLog>();
    auto& b = ball("Ball", Vec3(0, 2, 0), Vec3(0), true);
    auto& ballLog = b.add<ContactLog>();
    run(engine, 150);  // falls, touches, comes to rest

    // These are ASSERTs because the lines below index hits[0], which would be invalid on an empty
    // list.
    ASSERT_EQ(ballLog.hits.size(), 1u);
    ASSERT_EQ(floorLog.hits.size(), 1u);
    const pk::Collision& onBall = ballLog.hits[0];
    const pk::Collision& onFloor = floorLog.hits[0];
    EXPECT_EQ(onBall.object.get(), &floor);
    EXPECT_EQ(onBall.colliderObject.get(), &floor);
    EXPECT_EQ(onFloor.object.get(), &b);
    EXPECT_GT(onBall.impulse.y, 0.0f);  // the floor pushed the ball up
    // The two sides get mirrored views of one contact: impulse and normal change sign with the
    // receiver.
    EXPECT_FLOAT_EQ(onFloor.impulse.y, -onBall.impulse.y);
    ASSERT_FALSE(onBall.contacts.empty());
    EXPECT_NEAR(onBall.contacts[0].point.y, 0.0f, 0.05f);
    EXPECT_GT(onBall.contacts[0].normal.y, 0.9f);  // towards the receiver
    EXPECT_LT(onFloor.contacts[0].normal.y, -0.9f);
    // The sign fixes the convention: the receiver's velocity minus the other side's, so a ball
    // falling onto a still floor reads negative y.
    EXPECT_LT(onBall.relativeVelocity.y, -1.0f);  // the ball was falling onto the floor

    // Lifted clear and dropped again: a new contact, a new report.
    b.transform().setPosition(Vec3(0, 1.5f, 0));
    // Two seconds are ample for the short second drop. The total of 2 shows that breaking the
    // contact rearmed the enter report, once for each side.
    run(engine, 100);
    EXPECT_EQ(ballLog.hits.size(), 2u);
    EXPECT_EQ(floorLog.hits.size(), 2u);
}

// The bumper's front face is at z = 2.25 and the car's own box ends at z = 1.5, so the ball,
// coming from z = 5 along -z, can reach the bumper alone. At 0.2 m per step its surface touches
// after about 13 steps, well within the 30 that are run.
TEST(PhysicsWorld, ChildColliderReportsItsBodyAndItsOwnObject) {
    pk::Engine engine;
    auto& car = pk::create("Car");
    car.add<pk::RigidBody>().setKinematic(true);
    car.add<pk::BoxCollider>().size = Vec3(2, 1, 3);
    auto& carLog = car.add<ContactLog>();
    auto& bumper = pk::create("Bumper", &car);
    bumper.transform().setLocalPosition(Vec3(0, 0, 2));
    bumper.add<pk::BoxCollider>().size = Vec3(2, 0.5f, 0.5f);
    auto& bumperLog = bumper.add<ContactLog>();
    auto& b = ball("Ball", Vec3(0, 0, 5), Vec3(0, 0, -10));
    auto& ballLog = b.add<ContactLog>();
    run(engine, 30);

    ASSERT_EQ(ballLog.hits.size(), 1u);
    EXPECT_EQ(ballLog.hits[0].object.get(), &car);        // the body it belongs to
    EXPECT_EQ(ballLog.hits[0].colliderObject.get(), &bumper);  // the collider that was touched
    // The ball was moving along -z, so a positive impulse throws it back; the car's report carries
    // the opposite sign.
    EXPECT_GT(ballLog.hits[0].impulse.z, 0.0f);
    // The body's object and the collider's object both hear about the ball, once.
    ASSERT_EQ(carLog.hits.size(), 1u);
    ASSERT_EQ(bumperLog.hits.size(), 1u);
    EXPECT_EQ(carLog.hits[0].object.get(), &b);
    EXPECT_LT(carLog.hits[0].impulse.z, 0.0f);
    EXPECT_EQ(car.transform().position(), Vec3(0.0f));  // kinematic: not pushed back
}

// The zone's faces are at x = -1 and x = 1 and the ball's radius is 0.25, so they overlap while
// the centre goes from -1.25 to 1.25. That is 2.5 m, or 25 steps; the tolerance of 2 allows for
// where the steps fall at either end.
TEST(PhysicsWorld, TriggerEntersStaysEveryStepAndExits) {
    pk::Engine engine;
    auto& zone = pk::create("Zone");
    auto& c = zone.add<pk::BoxCollider>();
    c.isTrigger = true;
    c.size = Vec3(2);
    auto& zoneLog = zone.add<ContactLog>();
    auto& b = ball("Ball", Vec3(-3, 0, 0), Vec3(5, 0, 0));  // 0.1 m per step, straight through
    auto& ballLog = b.add<ContactLog>();
    run(engine, 100);

    EXPECT_EQ(zoneLog.triggers, (std::vector<std::string>{"enter:Ball", "exit:Ball"}));
    EXPECT_EQ(ballLog.triggers, (std::vector<std::string>{"enter:Zone", "exit:Zone"}));
    ASSERT_FALSE(zoneLog.stayedOn.empty());
    // One stay per step, on consecutive steps, for as long as the overlap (2.5 m at 0.1 m per step).
    for (std::size_t i = 1; i < zoneLog.stayedOn.size(); ++i) EXPECT_EQ(zoneLog.stayedOn[i], zoneLog.stayedOn[i - 1] + 1);
    EXPECT_NEAR(double(zoneLog.stayedOn.size()), 25.0, 2.0);
    EXPECT_EQ(ballLog.stayedOn, zoneLog.stayedOn);
    EXPECT_TRUE(zoneLog.hits.empty());  // a trigger does not collide
    // Unhindered, the ball would end near x = 7 (100 steps of 0.1 m from -3); being past 3 shows
    // the trigger did not stop it.
    EXPECT_GT(b.transform().position().x, 3.0f);
}

// The ball rests at the centre of the zone without gravity, so each enter and exit here comes from
// deactivating, reactivating or destroying it and not from movement.
TEST(PhysicsWorld, TriggerExitsWhenASideLeavesAndEntersAgainOnReturn) {
    pk::Engine engine;
    auto& zone = pk::create("Zone");
    auto& c = zone.add<pk::BoxCollider>();
    c.isTrigger = true;
    c.size = Vec3(4);
    auto& zoneLog = zone.add<ContactLog>();
    auto& b = ball("Ball", Vec3(0), Vec3(0));
    run(engine, 5);
    ASSERT_EQ(zoneLog.triggers, std::vector<std::string>{"enter:Ball"});
    const std::size_t stays = zoneLog.stayedOn.size();

    // No frame runs between this call and the check that follows, so the exit must be sent from
    // within setActive itself.
    b.setActive(false);
    EXPECT_EQ(zoneLog.triggers.back(), "exit:Ball");  // at once, while the ball still exists
    run(engine, 5);
    EXPECT_EQ(zoneLog.stayedOn.size(), stays);
    b.setActive(true);
    run(engine, 2);
    EXPECT_EQ(zoneLog.triggers.back(), "enter:Ball");

    // Here a frame is run before the check: the exit is required by the end of the next frame, not
    // inside destroy() as with setActive.
    pk::destroy(b);
    engine.frame(kStep);
    EXPECT_EQ(zoneLog.triggers.back(), "exit:Ball");
    // Enter, exit, enter, exit: neither way of leaving reported the exit twice.
    EXPECT_EQ(zoneLog.triggers.size(), 4u);
}

// A sleeping body no longer moves, yet the overlap must go on being reported. The box starts
// inside the zone, so 300 steps must give exactly 300 stays, the step of the enter included. The
// ground touches the zone's lower face too, but as static geometry it leaves no entry in the log.
TEST(PhysicsWorld, SleepingBodyStillStaysInATrigger) {
    pk::Engine engine;
    ground();
    auto& zone = pk::create("Parking");
    zone.transform().setLocalPosition(Vec3(0, 1, 0));
    auto& c = zone.add<pk::BoxCollider>();
    c.isTrigger = true;
    c.size = Vec3(4, 2, 4);
    auto& zoneLog = zone.add<ContactLog>();
    auto& b = box("Box", Vec3(0, 0.5f, 0));
    run(engine, 300);  // long enough to fall asleep
    EXPECT_TRUE(b.get<pk::RigidBody>()->isSleeping());
    EXPECT_EQ(zoneLog.triggers, std::vector<std::string>{"enter:Box"});
    EXPECT_EQ(zoneLog.stayedOn.size(), 300u);
}

TEST(PhysicsWorld, KinematicBodyFollowsItsObjectNotGravity) {
    pk::Engine engine;
    auto& k = box("Lift", Vec3(0, 3, 0));
    k.get<pk::RigidBody>()->setKinematic(true);
    run(engine, 50);
    // Exact equality, because a kinematic body's position comes from its object and the simulation
    // must not nudge it even slightly over these 50 steps.
    EXPECT_EQ(k.transform().position(), Vec3(0, 3, 0));

    k.transform().setPosition(Vec3(5, 3, 0));
    engine.frame(kStep);
    // The ray checks the physics side of the move: the collider must have followed the object to x
    // = 5. Its top face is at 3 + 0.5 = 3.5.
    auto hit = pk::PhysicsWorld::current().raycast(Vec3(5, 10, 0), Vec3(0, -1, 0));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object.get(), &k);
    EXPECT_NEAR(hit->point.y, 3.5f, 1e-3f);

    // Made dynamic, it falls.
    k.get<pk::RigidBody>()->setKinematic(false);
    run(engine, 20);
    EXPECT_LT(k.transform().position().y, 2.5f);
}

// Both cases get the same spin and torque. The free one proves that these really turn the box;
// without it the frozen case could pass because nothing was applied.
TEST(PhysicsWorld, FrozenRotationIgnoresSpinAndTorque) {
    struct Case {
        bool frozen;
        bool expectTurned;
    };
    for (const Case& tc : {Case{true, false}, Case{false, true}}) {
        pk::Engine engine;
        auto& b = box("Box", Vec3(0, 5, 0));
        auto& rb = *b.get<pk::RigidBody>();
        // Without gravity the box hangs in the air, so no contact can add a rotation of its own.
        rb.setUseGravity(false);
        rb.setFreezeRotation(tc.frozen);
        rb.setAngularVelocity(Vec3(0, 3, 0));
        rb.addTorque(Vec3(5, 0, 0), pk::ForceMode::Impulse);
        run(engine, 20);
        // The angle of the rotation quaternion measures the turn from the unrotated start, in
        // radians. The spin alone, 3 rad/s over 20 steps (0.4 s), gives about 1.2, far above the
        // 0.1 threshold.
        const float turned = glm::angle(b.transform().rotation());
        EXPECT_EQ(turned > 0.1f, tc.expectTurned) << "frozen " << tc.frozen << " turned " << turned;
        if (tc.frozen) EXPECT_EQ(rb.angularVelocity(), Vec3(0.0f));
    }
}

TEST(PhysicsWorld, RaycastHonoursLayersDistanceAndTriggers) {
    pk::Engine engine;
    // Each wall is 1 m thick and centred at z, so a ray from the origin meets its face at z - 0.5:
    // 1.5 for Sensor, 4.5 for Near and 9.5 for Far. The expected distances in the table come from
    // this.
    auto wall = [](const char* name, float z, int layer, bool trigger) -> pk::SceneObject& {
        auto& o = pk::create(name);
        o.layer = layer;
        o.transform().setLocalPosition(Vec3(0, 0, z));
        auto& c = o.add<pk::BoxCollider>();
        c.size = Vec3(4, 4, 1);
        c.isTrigger = trigger;
        return o;
    };
    wall("Sensor", 2, 0, true);
    auto& near = wall("Near", 5, 3, false);
    auto& far = wall("Far", 10, 8, false);
    auto& world = pk::PhysicsWorld::current();
    const Vec3 o(0), fwd(0, 0, 1);

    struct Case {
        const char* what;
        std::uint32_t mask;
        float maxDistance;
        bool triggers;
        const char* expect;  // nullptr: a miss
        float distance;
    };
    // The mask has one bit per layer: Near is on layer 3 and Far on layer 8. The length limits
    // fall just short of a face, 9.0 against 9.5 and 4.4 against 4.5, so a limit that was ignored
    // would show up as a hit.
    const Case cases[] = {
        {"all layers", pk::PhysicsWorld::kAllLayers, 100, false, "Near", 4.5f},
        {"near layer masked out", ~(1u << 3), 100, false, "Far", 9.5f},
        {"only the far layer", 1u << 8, 100, false, "Far", 9.5f},
        {"too short for far", 1u << 8, 9.0f, false, nullptr, 0},
        {"exactly short of near", pk::PhysicsWorld::kAllLayers, 4.4f, false, nullptr, 0},
        {"empty mask", 0u, 100, false, nullptr, 0},
        {"triggers asked for", pk::PhysicsWorld::kAllLayers, 100, true, "Sensor", 1.5f},
    };
    for (const Case& c : cases) {
        // The direction is three units long on purpose: distances must still come back in metres,
        // 4.5 for Near and not 1.5.
        auto hit = world.raycast(o, fwd * 3.0f, c.maxDistance, c.mask, c.triggers);  // direction need not be unit
        if (!c.expect) {
            EXPECT_FALSE(hit) << c.what;
            continue;
        }
        ASSERT_TRUE(hit) << c.what;
        EXPECT_EQ(hit->object->name, c.expect) << c.what;
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f) << c.what;
        EXPECT_NEAR(hit->point.z, c.distance, 1e-3f) << c.what;
        EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f) << c.what;
    }
    (void)near;
    (void)far;

    // A zero direction has no line to follow, so it must come back as a miss and leave a log line.
    const std::size_t before = pk::Log::count();
    EXPECT_FALSE(world.raycast(o, Vec3(0), 10));
    EXPECT_GT(pk::Log::count(), before);
}

// The sphere stops where its surface meets the first face: its centre a radius short of it,
// and a ray that would slip past an edge by less than the radius is still caught.
TEST(PhysicsWorld, SphereCastStopsARadiusShortAndHonoursLayers) {
    pk::Engine engine;
    auto wall = [](const char* name, const Vec3& at, int layer, bool trigger) -> pk::SceneObject& {
        auto& o = pk::create(name);
        o.layer = layer;
        o.transform().setLocalPosition(at);
        auto& c = o.add<pk::BoxCollider>();
        c.size = Vec3(4, 4, 1);
        c.isTrigger = trigger;
        return o;
    };
    wall("Sensor", Vec3(0, 0, 2), 0, true);
    wall("Near", Vec3(0, 0, 5), 3, false);
    wall("Far", Vec3(0, 0, 10), 8, false);
    // The wall spans x from 0.3 to 4.3 and its front face is at z = 6.5, so a thin ray along x = 0
    // would miss it.
    wall("Edge", Vec3(2.3f, 0, 7), 5, false);  // its face ends 0.3 m left of the line
    auto& world = pk::PhysicsWorld::current();
    struct Case {
        const char* what;
        float radius;
        std::uint32_t mask;
        float maxDistance;
        const char* expect;  // nullptr: a miss
        float distance;
    };
    // On a flat face the distance is the face minus the radius: 4.5 - 0.5 = 4.0 for Near, 9.5 -
    // 0.2 = 9.3 for Far. At the edge the sphere touches the corner when its centre is sqrt(0.5² -
    // 0.3²) = 0.4 before z = 6.5, hence 6.1. The 8.9 limit ends just before the 9.0 at which Far
    // would be met.
    const Case cases[] = {
        {"all layers, triggers never", 0.5f, pk::PhysicsWorld::kAllLayers, 100, "Near", 4.0f},
        {"near masked out: the edge within the radius", 0.5f, ~(1u << 3), 100, "Edge", 6.1f},  // 0.4 short of its corner
        {"thinner than the gap to the edge", 0.2f, ~(1u << 3), 100, "Far", 9.3f},
        {"short of the far face", 0.5f, 1u << 8, 8.9f, nullptr, 0},
        {"empty mask", 0.5f, 0u, 100, nullptr, 0},
    };
    for (const Case& c : cases) {
        // The direction is again not of unit length. The call has no trigger option, and Sensor,
        // which stands first in line, must be passed through.
        auto hit = world.sphereCast(Vec3(0), c.radius, Vec3(0, 0, 2), c.maxDistance, c.mask);
        if (!c.expect) {
            EXPECT_FALSE(hit) << c.what;
            continue;
        }
        ASSERT_TRUE(hit) << c.what;
        EXPECT_EQ(hit->object->name, c.expect) << c.what;
        EXPECT_NEAR(hit->distance, c.distance, 0.03f) << c.what;
    }

    const std::size_t before = pk::Log::count();
    EXPECT_FALSE(world.sphereCast(Vec3(0), 0.5f, Vec3(0), 10));
    EXPECT_FALSE(world.sphereCast(Vec3(0), 0.0f, Vec3(0, 0, 1), 10));
    // At least two new lines are needed, so the zero direction and the zero radius must between
    // them log more than a single message.
    EXPECT_GT(pk::Log::count(), before + 1);
}

TEST(PhysicsWorld, DeactivatedObjectsLeaveTheWorldAndComeBack) {
    pk::Engine engine;
    auto& floor = ground();
    auto& b = box("Box", Vec3(0, 0.5f, 0));
    engine.frame(kStep);
    auto& world = pk::PhysicsWorld::current();
    // The box has a body and a collider but counts as one object, as does the floor, which has
    // just a collider.
    EXPECT_EQ(world.collisionObjectCount(), 2);

    b.setActive(false);
    // The count is read without a frame in between, so deactivation must take the object out of
    // the world immediately.
    EXPECT_EQ(world.collisionObjectCount(), 1);
    // With the box gone the ray carries on to the floor at y = 0, 5 m down and within the limit of
    // 10, so there is a hit to read.
    EXPECT_FALSE(world.raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10)->object.get() == &b);
    b.setActive(true);
    engine.frame(kStep);
    EXPECT_EQ(world.collisionObjectCount(), 2);

    floor.setActive(false);  // the box has nothing under it now
    // Over 30 steps (0.6 s) a free fall covers well over the 1.5 m needed from y = 0.5 to -1, so a
    // floor that still held the box would be noticed.
    run(engine, 30);
    EXPECT_LT(b.transform().position().y, -1.0f);
    pk::destroy(b);
    engine.frame(kStep);
    EXPECT_EQ(world.collisionObjectCount(), 0);
}

// The parent's and the child's scales multiply to (2, 1, 3), and both the box size and its centre
// offset must take that product. Along z the box is therefore 3 m long around z = 3, reaching from
// 1.5 to 4.5.
TEST(PhysicsWorld, ShapesFollowTheObjectsScaleAndCentre) {
    pk::Engine engine;
    auto& parent = pk::create("Parent");
    parent.transform().setLocalScale(Vec3(2, 1, 1));
    auto& o = pk::create("Scaled", &parent);
    o.transform().setLocalScale(Vec3(1, 1, 3));
    auto& c = o.add<pk::BoxCollider>();
    c.center = Vec3(0, 0, 1);  // in local units: 3 m along z in the world
    auto& world = pk::PhysicsWorld::current();
    // No frame has run since the collider was added and its centre set, so the query itself has to
    // see the current shape.
    auto side = world.raycast(Vec3(10, 0, 3), Vec3(-1, 0, 0));
    ASSERT_TRUE(side);
    EXPECT_NEAR(side->point.x, 1.0f, 1e-3f);  // half of 1 m scaled by 2
    auto end = world.raycast(Vec3(0, 0, 10), Vec3(0, 0, -1));
    ASSERT_TRUE(end);
    EXPECT_NEAR(end->point.z, 4.5f, 1e-3f);  // centre 3 + half of 3
}

TEST(PhysicsWorld, MeshCollidersAndBadMeshData) {
    pk::Engine engine;
    // A 10 m square of two triangles at y = 0, and a convex hull box dropped onto it.
    auto& plane = pk::create("Plane");
    auto& m = plane.add<pk::MeshCollider>();
    m.vertices = {Vec3(-5, 0, -5), Vec3(5, 0, -5), Vec3(5, 0, 5), Vec3(-5, 0, 5)};
    // The two triangles share the diagonal from vertex 0 to vertex 2, and both are wound so that
    // their right-handed normal points up, towards the falling hull.
    m.indices = {0, 2, 1, 0, 3, 2};
    auto& hull = pk::create("Hull");
    hull.transform().setLocalPosition(Vec3(0, 2, 0));
    hull.add<pk::RigidBody>();
    auto& h = hull.add<pk::MeshCollider>();
    // A convex hull needs just its corner points: the loops below add the eight corners of a unit
    // cube and leave indices empty.
    h.convex = true;
    for (float x : {-0.5f, 0.5f})
        for (float y : {-0.5f, 0.5f})
            for (float z : {-0.5f, 0.5f}) h.vertices.push_back(Vec3(x, y, z));
    run(engine, 150);
    EXPECT_NEAR(hull.transform().position().y, 0.5f, 0.03f);

    struct Bad {
        const char* what;
        std::vector<Vec3> vertices;
        std::vector<int> indices;
    };
    // With three vertices the valid indices are 0 to 2, so 3 is one past the end; two indices
    // cannot make a triangle.
    const Bad bad[] = {
        {"no vertices", {}, {}},
        {"index out of range", {Vec3(0), Vec3(1, 0, 0), Vec3(0, 0, 1)}, {0, 1, 3}},
        {"indices not in threes", {Vec3(0), Vec3(1, 0, 0), Vec3(0, 0, 1)}, {0, 1}},
    };
    for (const Bad& b : bad) {
        // The count is taken afresh for each mesh, so a message from an earlier case does not
        // count for a later one. The frame after the fields are filled in gives the engine its
        // chance to find the bad data.
        const std::size_t before = pk::Log::count();
        auto& o = pk::create(b.what);
        auto& mc = o.add<pk::MeshCollider>();
        mc.vertices = b.vertices;
        mc.indices = b.indices;
        engine.frame(kStep);
        EXPECT_GT(pk::Log::count(), before) << b.what;
    }
}

TEST(PhysicsWorld, MovingADynamicBodyFromCodeTeleportsIt) {
    pk::Engine engine;
    ground();
    auto& b = box("Box", Vec3(0, 0.5f, 0));
    auto& rb = *b.get<pk::RigidBody>();
    run(engine, 20);
    b.transform().setPosition(Vec3(10, 3, 0));
    // Clearing the velocity keeps the fall in the next step to a few millimetres, which is why y
    // must lie between 2.9 and 3.0.
    rb.setVelocity(Vec3(0));
    engine.frame(kStep);
    EXPECT_NEAR(b.transform().position().x, 10.0f, 1e-4f);
    EXPECT_LT(b.transform().position().y, 3.0f);  // and falls from there
    EXPECT_GT(b.transform().position().y, 2.9f);

    rb.addImpulse(Vec3(2, 0, 0));  // 2 N s on 1 kg
    engine.frame(kStep);
    // Impulse divided by mass is the change in speed: 2 N s on 1 kg gives 2 m/s along x, where the
    // body had been at rest.
    EXPECT_NEAR(rb.velocity().x, 2.0f, 1e-3f);
}

TEST(PhysicsWorld, BodyLosesItsColliderAndAColliderLosesItsBody) {
    pk::Engine engine;
    ground();
    auto& b = box("Box", Vec3(0, 3, 0));
    run(engine, 5);
    // Without its body the collider stays where it is, as static geometry.
    pk::destroy(*b.get<pk::RigidBody>());
    // The body was removed in mid-air. These steps let the removal take effect before the position
    // is noted; the next 20 must then leave it exactly unchanged.
    run(engine, 20);
    const Vec3 stayed = b.transform().position();
    run(engine, 20);
    EXPECT_EQ(b.transform().position(), stayed);
    auto hit = pk::PhysicsWorld::current().raycast(Vec3(0, 10, 0), Vec3(0, -1, 0));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object.get(), &b);
}

// A kinematic car driven from code through what stands in its lane: it meets only what moves
// by itself and the triggers, whether it moved this step or stood still the step before.
TEST(PhysicsWorld, KinematicTrafficMeetsMovingBodiesAndTriggersOnly) {
    pk::Engine engine;
    // Without gravity everything stays at y = 0 in the car's lane, with no ground needed that
    // could add contacts of its own.
    pk::PhysicsWorld::current().setGravity(Vec3(0.0f));
    auto& car = box("Car", Vec3(0, 0, 0));
    car.get<pk::RigidBody>()->setKinematic(true);
    auto& carLog = car.add<ContactLog>();
    auto& parked = box("Parked", Vec3(4, 0, 0));
    // A second kinematic body: the car is moved straight through it, and neither side moves by
    // itself, so no report is expected.
    parked.get<pk::RigidBody>()->setKinematic(true);
    auto& wall = pk::create("Wall");
    wall.transform().setLocalPosition(Vec3(8, 0, 0));
    wall.add<pk::BoxCollider>();
    auto& gate = pk::create("Gate");
    gate.transform().setLocalPosition(Vec3(12, 0, 0));
    auto& gateCollider = gate.add<pk::BoxCollider>();
    gateCollider.isTrigger = true;
    // Despite its name this is a unit cube from box(), dynamic and at rest, and the one thing in
    // the lane that the car should collide with.
    box("Ball", Vec3(16, 0, 0));

    for (int i = 0; i < 200; ++i) {
        // The car jumps 0.4 m on one step in four and stands still on the other three. Over 200
        // steps that is 50 jumps, 20 m in all, which takes it past every obstacle's starting
        // place.
        if (i % 4 == 0) car.transform().setPosition(car.transform().position() + Vec3(0.4f, 0, 0));  // stop and go
        engine.frame(kStep);
    }
    ASSERT_GT(car.transform().position().x, 18.0f);
    EXPECT_EQ(carLog.triggers, (std::vector<std::string>{"enter:Gate", "exit:Gate"}));
    // Exactly one hit: Parked at x = 4 and Wall at x = 8 were driven through without a report, and
    // Gate at x = 12 appears among the triggers instead.
    ASSERT_EQ(carLog.hits.size(), 1u);
    EXPECT_EQ(carLog.hits[0].object.get(), pk::find("Ball"));
}

}  // namespace
