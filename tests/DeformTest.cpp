// Dents on a car body and the damage readout of the player car.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/audio/AudioLog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "world/BodyMesh.h"
#include "platform/vehicle/Vehicle.h"
#include "world/Deform.h"
#include "world/Get_Damege_data.h"

namespace {

using pk::Vec3;

constexpr float kEps = 1e-5f;

void expectNear(const Vec3& a, const Vec3& b, float eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A body with Deform and one mesh of the given vertices, at the world origin unless moved.
class DeformTest : public ::testing::Test {
protected:
    void SetUp() override {
        pk::Log::clear();
        pk::AudioLog::clear();
    }

    // The engine owns the objects, so the returned reference is good as long as they live. While
    // the car stands unturned at the origin, local and world coordinates agree, and tests can use
    // one set of numbers for vertices and contacts.
    Deform& makeBody(std::vector<Vec3> vertices, const std::string& name = "Car") {
        auto& car = pk::create(name);
        auto& body = pk::create("Body", &car);
        auto& mesh = body.add<BodyMesh>();
        mesh.setVertices(std::move(vertices));
        auto& d = car.add<Deform>();
        d.filter.emplace_back(mesh);
        return d;
    }
    // Fetch the vertices again after a collision instead of keeping the reference: a mesh that
    // shares its vertices gets its own copy with the first dent.
    static const std::vector<Vec3>& mesh(Deform& d, std::size_t i = 0) { return d.filter.at(i)->vertices(); }

    // The impulse lies along z alone, so its length is the number given. Contacts are in world
    // space, as the physics would deliver them.
    static pk::Collision hit(float impulse, std::vector<Vec3> worldPoints) {
        pk::Collision c;
        c.impulse = Vec3(0, 0, impulse);
        for (const Vec3& p : worldPoints) c.contacts.push_back({p, Vec3(0, 0, -1)});
        return c;
    }
    static int crashSounds() { return pk::AudioLog::count("", "oneshot", ""); }

    // Objects are created without naming an engine, so one has to exist before the first
    // pk::create of a test.
    pk::Engine engine;
};

TEST_F(DeformTest, ImpulseMustExceedMinDamage) {
    struct Case {
        float impulse;
        bool dents;
    } cases[] = {{1.0f, false}, {0.5f, false}, {1.001f, true}};
    // The limit is strict: an impulse of exactly 1.0 does nothing, 1.001 dents. Dent and sound go
    // together, and the audio log is cleared for each case so that the count starts from zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.impulse);
        pk::AudioLog::clear();
        const Vec3 p(0.05f, 0.05f, 0.05f);
        Deform& d = makeBody({p + Vec3(0, 0.1f, 0)});
        d.collisionSounds = {pk::makeClip("Crash1", 0.5)};
        d.onCollisionEnter(hit(c.impulse, {p}));
        EXPECT_EQ(mesh(d)[0] != p + Vec3(0, 0.1f, 0), c.dents);
        EXPECT_EQ(crashSounds(), c.dents ? 1 : 0);
    }
}

TEST_F(DeformTest, PushUsesContactCoordinatesPerAxisWithFalloff) {
    // A vertex 0.1 from a contact at (0.05, -0.3, 0.02): f = 0.5, push = (0.025, 0, 0.01).
    const Vec3 p(0.05f, -0.3f, 0.02f);
    const Vec3 v = p + Vec3(0, 0.1f, 0);
    Deform& d = makeBody({v});
    // The factor is f = 1 - distance / radius * falloff, here 1 - 0.1 / 0.2 = 0.5. Each contact
    // coordinate is multiplied by f and negative products count as 0: 0.05 gives 0.025, -0.3 gives
    // 0 and 0.02 gives 0.01. The result is subtracted from the vertex.
    d.onCollisionEnter(hit(5.0f, {p}));
    expectNear(mesh(d)[0], v - Vec3(0.025f, 0.0f, 0.01f));
    EXPECT_EQ(crashSounds(), 0) << "no clips: the dent is silent";
}

TEST_F(DeformTest, NegativeContactCoordinatesMoveNothingButStillSound) {
    const Vec3 p(-0.1f, -0.2f, -0.05f);
    const std::vector<Vec3> start{p, p + Vec3(0.05f, 0, 0), p + Vec3(0, 0, 0.1f)};
    Deform& d = makeBody(start);
    d.collisionSounds = {pk::makeClip("Crash1", 0.5)};
    // With f above 0, negative coordinates give negative products, which are cut to 0 on each
    // axis. The sound depends on the impulse and not on whether a vertex moved.
    d.onCollisionEnter(hit(5.0f, {p}));
    EXPECT_EQ(mesh(d), start);
    EXPECT_EQ(crashSounds(), 1);
}

TEST_F(DeformTest, VertexAtExactlyTheRadiusStays) {
    // Offsets along axes on which the contact is 0, so the distance is exactly 0.2.
    const Vec3 p(0.0f, 0.0f, 0.5f);
    const std::vector<Vec3> start{Vec3(0.2f, 0, 0.5f), Vec3(0, 0.2f, 0.5f), Vec3(-0.2f, 0, 0.5f)};
    Deform& d = makeBody(start);
    // At the full radius of 0.2 the factor is 1 - 0.2 / 0.2 = 0, so the push also fades to nothing
    // there and the dent has no step at its edge.
    d.onCollisionEnter(hit(5.0f, {p}));
    for (std::size_t i = 0; i < start.size(); ++i) EXPECT_EQ(mesh(d)[i], start[i]) << i;
}

TEST_F(DeformTest, SteepFalloffPushesFarVerticesOnNegativeAxesOnly) {
    // damageFalloff 2: past half the radius f is negative, so only the negative y of the
    // contact contributes; nearer than half it is positive and only x and z do.
    const Vec3 p(0.05f, -0.04f, 0.03f);
    const Vec3 far = p + Vec3(0.15f, 0, 0);   // f = 1 - 0.75 * 2 = -0.5
    const Vec3 near = p + Vec3(0, 0, 0.05f);  // f = 1 - 0.25 * 2 = 0.5
    Deform& d = makeBody({far, near});
    d.damageFalloff = 2.0f;
    d.onCollisionEnter(hit(5.0f, {p}));
    // For the far vertex -0.04 * -0.5 = 0.02 on y, while x and z turn negative and are cut. For
    // the near one 0.05 * 0.5 = 0.025 on x and 0.03 * 0.5 = 0.015 on z.
    expectNear(mesh(d)[0], far - Vec3(0, 0.02f, 0));
    expectNear(mesh(d)[1], near - Vec3(0.025f, 0, 0.015f));
}

TEST_F(DeformTest, MaxDeformBoundsOneCollisionButDentsAddUp) {
    // Seven contacts on the same spot: each pushes about 0.025 on x and y until the vertex has
    // moved maxDeform or more within the collision.
    const Vec3 p(0.1f, 0.1f, 0.0f);
    Deform& d = makeBody({p + Vec3(0, 0, 0.1f)});
    d.damageMultiplier = 0.5f;
    // The first push is 0.1 * 0.5 * 0.5 = 0.025 on x and on y, about 0.035 in length, and later
    // ones are no longer than that. The last push can therefore overshoot maxDeform by less than
    // the 0.04 allowed below.
    d.onCollisionEnter(hit(5.0f, {p, p, p, p, p, p, p}));
    const Vec3 moved = p + Vec3(0, 0, 0.1f) - mesh(d)[0];
    const float travelled = glm::length(moved);
    EXPECT_GE(travelled, d.maxDeform);
    EXPECT_LT(travelled, d.maxDeform + 0.04f) << "stops at the first contact that takes it past maxDeform";

    // The next collision measures its bound from here, not from the undamaged shape, so repeated
    // crashes can carry a vertex further than maxDeform.
    const Vec3 afterFirst = mesh(d)[0];
    d.onCollisionEnter(hit(5.0f, {p}));
    EXPECT_LT(mesh(d)[0].x, afterFirst.x) << "a new collision starts its bound afresh";
}

TEST_F(DeformTest, ContactsAreTakenIntoTheBodysOwnSpace) {
    Deform& d = makeBody({Vec3(0.05f, 0.1f, 0.05f)});
    d.transform().setPosition(Vec3(10, 0, 0));
    d.transform().setRotation(glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0)));
    // Local (0.05, 0.05, 0.05) in world space.
    const Vec3 world = d.transform().transformPoint(Vec3(0.05f, 0.05f, 0.05f));
    // If the contact were used in world space it would lie near x = 10, far outside the radius,
    // and the vertex would stay where it is.
    d.onCollisionEnter(hit(5.0f, {world}));
    // d = 0.05, f = 0.75: push 0.0375 on each axis.
    expectNear(mesh(d)[0], Vec3(0.05f, 0.1f, 0.05f) - Vec3(0.0375f));
}

TEST_F(DeformTest, BodiesFromTheSameMeshDentIndependently) {
    auto shared = BodyMesh::shell(600, Vec3(1.8f, 1.2f, 4.0f));
    auto& a = pk::create("A");
    auto& b = pk::create("B");
    auto& meshA = a.add<BodyMesh>();
    auto& meshB = b.add<BodyMesh>();
    meshA.setSharedMesh(shared);
    meshB.setSharedMesh(shared);
    auto& d = a.add<Deform>();
    d.filter.emplace_back(meshA);
    d.deformRadius = 1.0f;
    const Vec3 corner = shared->back();
    // The contact sits on the vertex itself, where f is 1. At least one of its coordinates must be
    // positive, or nothing would move and the mesh would show no difference from the shared one.
    d.onCollisionEnter(hit(5.0f, {corner}));
    EXPECT_TRUE(meshA.hasOwnInstance());
    EXPECT_NE(meshA.vertices(), *shared);
    EXPECT_EQ(meshB.vertices(), *shared);
    EXPECT_FALSE(meshB.hasOwnInstance());
}

TEST_F(DeformTest, MeshesAreDentedInOrderAndMissingOnesAreSkipped) {
    const Vec3 p(0.05f, 0.05f, 0.05f);
    Deform& d = makeBody({p + Vec3(0.1f, 0, 0)});
    auto& second = pk::create("Second", &d.object()).add<BodyMesh>();
    second.setVertices({p + Vec3(0, 0.1f, 0)});
    auto& gone = pk::create("Gone", &d.object()).add<BodyMesh>();
    d.filter.emplace_back(gone);
    d.filter.emplace_back(second);
    pk::destroy(gone.object());
    // Destruction takes effect with the frame. The list then still holds an entry for the mesh
    // that is gone, between two that are alive.
    engine.frame(1.0 / 60.0);
    d.onCollisionEnter(hit(5.0f, {p}));
    expectNear(mesh(d, 0)[0], p + Vec3(0.1f, 0, 0) - Vec3(0.025f));
    // The missing entry must not end the loop: this mesh comes after it and still gets its 0.05 *
    // 0.5 = 0.025 on each axis.
    expectNear(second.vertices()[0], p + Vec3(0, 0.1f, 0) - Vec3(0.025f));
    EXPECT_TRUE(pk::Log::contains("missing"));
}

TEST_F(DeformTest, CrashSoundIsOneOfTheClipsPlayedAtTheBody) {
    Deform& d = makeBody({Vec3(1, 1, 1)});
    d.transform().setPosition(Vec3(3, 0, -2));
    d.collisionSounds = {pk::makeClip("CrashA", 1.0), pk::makeClip("CrashB", 1.0), pk::makeClip("CrashC", 1.0)};
    std::set<std::string> heard;
    for (int i = 0; i < 60; ++i) {
        // The contact is far from the vertex at (1, 1, 1), so these hits make sound without a
        // dent. With even odds among three clips, the chance that one of them is never picked in
        // 60 hits is below one in ten billion.
        d.onCollisionEnter(hit(5.0f, {Vec3(9, 9, 9)}));
    }
    for (const auto& e : pk::AudioLog::entries())
        if (e.action == "oneshot") heard.insert(e.clip);
    EXPECT_EQ(heard, (std::set<std::string>{"CrashA", "CrashB", "CrashC"}));
    pk::SceneObject* sound = engine.find("One shot audio");
    ASSERT_NE(sound, nullptr);
    expectNear(sound->transform().position(), Vec3(3, 0, -2));
    // The sound objects go once their clip has ended.
    for (int i = 0; i < 90; ++i) engine.frame(1.0 / 60.0);
    EXPECT_EQ(engine.find("One shot audio"), nullptr);
}

TEST_F(DeformTest, StartLogsTheBody) {
    makeBody({}, "PoliceCar");
    // The line is written when the component starts, which takes a first frame.
    engine.frame(1.0 / 60.0);
    EXPECT_TRUE(pk::Log::contains("PoliceCar"));
}

TEST_F(DeformTest, RealCrashIntoAWallDentsTheFront) {
    // A box car driven into a static wall: the physics contact decides where it dents.
    auto& wall = pk::create("Wall");
    wall.transform().setPosition(Vec3(0, 1, 5));
    wall.add<pk::BoxCollider>().size = Vec3(10, 2, 0.5f);
    auto& car = pk::create("Car");
    car.transform().setPosition(Vec3(0, 1, 0));
    auto& body = car.add<pk::RigidBody>();
    body.setMass(1000.0f);
    // Without gravity the car stays at the height of the wall and meets it squarely.
    body.setUseGravity(false);
    body.setVelocity(Vec3(0, 0, 15));
    auto& bodyObject = pk::create("Body", &car);
    bodyObject.add<pk::BoxCollider>().size = Vec3(1.8f, 1.2f, 4.0f);
    auto& mesh = bodyObject.add<BodyMesh>();
    auto shell = BodyMesh::shell(600, Vec3(1.8f, 1.2f, 4.0f));
    mesh.setSharedMesh(shell);
    auto& d = car.add<Deform>();
    d.filter.emplace_back(mesh);
    // Contacts can lie well away from the nearest vertices, so the radius is wide. It is still
    // less than the 2 units from the front face to the middle of the car, which keeps the rear
    // half out of reach.
    d.deformRadius = 1.5f;
    d.collisionSounds = {pk::makeClip("Crash1", 0.5)};

    // The front at z = 2 has 2.75 to go to the wall face at 4.75, about 11 frames at speed 15, so
    // 60 frames leave ample room. The loop ends at the first dent, which is why one crash sound is
    // expected.
    for (int i = 0; i < 60 && !mesh.hasOwnInstance(); ++i) engine.frame(1.0 / 60.0);
    ASSERT_TRUE(mesh.hasOwnInstance()) << "the crash dented the body";
    EXPECT_EQ(crashSounds(), 1);
    int movedFront = 0, movedBack = 0;
    for (std::size_t i = 0; i < shell->size(); ++i) {
        if (mesh.vertices()[i] == (*shell)[i]) continue;
        ((*shell)[i].z > 0 ? movedFront : movedBack) += 1;
        // A contact at the front has a positive local z, and the push is subtracted, so z can only
        // fall.
        EXPECT_LE(mesh.vertices()[i].z, (*shell)[i].z) << "pushed back, never forward";
    }
    EXPECT_GT(movedFront, 0);
    EXPECT_EQ(movedBack, 0);
}

TEST(GetDamegeDataTest, ReadsEachPartOfThePlayerCarOnTheSameFrame) {
    pk::Engine engine;
    auto& car = pk::create("Car");
    car.add<pk::RigidBody>();
    auto& vehicle = car.add<pk::Vehicle>();
    auto& readout = pk::create("Damage").add<Get_Damege_data>();
    ASSERT_EQ(Get_Damege_data::Instance.get(), &readout) << "set when created";
    engine.frame(1.0 / 60.0);

    // The amounts all differ, so a readout that took the value of the wrong part would show.
    vehicle.addDamage(pk::PartKind::Hood, 11);
    vehicle.addDamage(pk::PartKind::Trunk, 22);
    vehicle.addDamage(pk::PartKind::Door, 33);
    vehicle.addDamage(pk::PartKind::FrontBumper, 44);
    vehicle.addDamage(pk::PartKind::RearBumper, 55);
    // One frame is enough for the readout to follow the vehicle, and the repair below reaches it
    // just as fast.
    engine.frame(1.0 / 60.0);
    EXPECT_FLOAT_EQ(readout.damagePercentageHood, vehicle.damagePercentage(pk::PartKind::Hood));
    EXPECT_FLOAT_EQ(readout.damagePercentageTrunk, vehicle.damagePercentage(pk::PartKind::Trunk));
    EXPECT_FLOAT_EQ(readout.damagePercentageDoors, vehicle.damagePercentage(pk::PartKind::Door));
    EXPECT_FLOAT_EQ(readout.damagePercentageBumperF, vehicle.damagePercentage(pk::PartKind::FrontBumper));
    EXPECT_FLOAT_EQ(readout.damagePercentageBumperR, vehicle.damagePercentage(pk::PartKind::RearBumper));
    EXPECT_GT(readout.damagePercentageBumperR, readout.damagePercentageBumperF);

    vehicle.repair();
    engine.frame(1.0 / 60.0);
    EXPECT_EQ(readout.damagePercentageBumperR, 0.0f);
    EXPECT_EQ(readout.damagePercentageHood, 0.0f);
}

}  // namespace
