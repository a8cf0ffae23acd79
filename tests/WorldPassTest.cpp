// What the renderer makes of the scene before any GL: the car models, which shapes share a
// draw call, dented bodies and the camera it looks through.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/render/CarMeshes.h"
#include "platform/render/WorldPass.h"
#include "platform/visual/Camera.h"
#include "platform/visual/RenderWorld.h"
#include "platform/visual/Visual.h"

namespace {

using pk::UnitMesh;

// The vertices lie in one flat array, kStride floats to a vertex, with the position in the first
// three. The caller keeps k below vertexCount(), as nothing is checked here.
pk::Vec3 corner(const UnitMesh& m, std::size_t k) {
    const float* v = &m.vertices[k * UnitMesh::kStride];
    return {v[0], v[1], v[2]};
}

TEST(CarMeshes, EveryKindIsAClosedSetOfFacesInsideItsBoxAndTheKindsDiffer) {
    const char* kinds[] = {"sedan", "pickup", "limousine", "coupe", "muscle"};
    std::vector<std::vector<float>> bodies;
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        // The list holds its own copies of the three meshes for the whole loop, so the reference
        // stays valid in every round.
        for (const UnitMesh& m : {pk::CarMeshes::body(kind), pk::CarMeshes::cabin(kind), pk::CarMeshes::glass(kind)}) {
            ASSERT_GT(m.indices.size(), 0u);
            // Indices come in threes, one triangle each, and each must name an existing vertex, or
            // drawing would read past the end of the vertex data.
            ASSERT_EQ(m.indices.size() % 3, 0u);
            for (std::uint16_t i : m.indices) ASSERT_LT(i, m.vertexCount());
            for (std::size_t k = 0; k < m.vertexCount(); ++k) {
                const pk::Vec3 p = corner(m, k);
                // Bumpers and lamps stand a little proud of the box, never far.
                EXPECT_LE(std::max({std::abs(p.x), std::abs(p.y), std::abs(p.z)}), 0.52f);
                // Floats 3 to 5 of a vertex are its normal, which must have length 1 for lighting
                // to come out right.
                const float* n = &m.vertices[k * UnitMesh::kStride + 3];
                EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0f, 1e-4f);
            }
        }
        bodies.push_back(pk::CarMeshes::body(kind).vertices);
    }
    // Starting b at a + 1 compares each pair once and never a body with itself: five kinds make
    // ten pairs.
    for (std::size_t a = 0; a < bodies.size(); ++a)
        for (std::size_t b = a + 1; b < bodies.size(); ++b) EXPECT_NE(bodies[a], bodies[b]) << kinds[a] << " / " << kinds[b];
    EXPECT_EQ(pk::CarMeshes::body("hovercraft").vertices, pk::CarMeshes::body("sedan").vertices)
        << "an unknown kind is drawn as the plain saloon";
}

TEST(CarMeshes, TheArchesLeaveRoomForTheWheelsOverTheirCentres) {
    // Nothing of the body comes down over the middle of a wheel lower than the arch's top:
    // the lower half of the box at the wheels' places is open.
    for (const char* kind : {"sedan", "pickup", "limousine", "coupe", "muscle"}) {
        const UnitMesh m = pk::CarMeshes::body(kind);
        // Starts higher than any vertex can lie, so the first one found over a wheel replaces it.
        float lowestOverWheel = 1.0f;
        for (std::size_t k = 0; k < m.vertexCount(); ++k) {
            const pk::Vec3 p = corner(m, k);
            // The inner abs folds front and rear axle together: z = -0.31 gives |0.31 - 0.305| =
            // 0.005, which is inside the 0.015 band. The limit on x leaves out the outermost skin
            // of the sides.
            if (std::abs(std::abs(p.z) - 0.305f) < 0.015f && std::abs(p.x) < 0.49f) lowestOverWheel = std::min(lowestOverWheel, p.y);
        }
        EXPECT_GT(lowestOverWheel, -0.2f) << kind;
    }
}

class WorldPassScene : public ::testing::Test {
protected:
    pk::Engine engine;
    pk::WorldPass pass;

    // Makes a body 2 m wide, 1 m high and 4 m long and leaves it where the object is created.
    // Tests that use instanceOf must move their cars apart, since position is all that tells them
    // from each other.
    pk::Visual& car(const std::string& name, const std::string& model) {
        auto& o = pk::create(name);
        auto& v = o.add<pk::Visual>(pk::MeshKind::CarBody, pk::Vec3(2.0f, 1.0f, 4.0f), pk::Material{});
        v.setModel(model);
        return v;
    }
    // Finds a visual's instance by comparing its position with the translation column of the model
    // matrix, which must match exactly. It throws when nothing is drawn there, and the tests use
    // that as their check for presence. Read the result before the next gather, as it refers into
    // the pass's own list.
    const pk::WorldInstance& instanceOf(const pk::Visual& v) {
        for (const auto& w : pass.instances())
            if (glm::all(glm::equal(glm::vec3(w.model[3]), v.object().transform().position()))) return w;
        throw std::runtime_error("not drawn");
    }
};

TEST_F(WorldPassScene, CarsOfOneModelShareAShapeAndADentedBodyGetsItsOwn) {
    auto& a = car("A", "coupe");
    auto& b = car("B", "coupe");
    auto& c = car("C", "pickup");
    a.object().transform().setPosition(pk::Vec3(-5, 0, 0));
    c.object().transform().setPosition(pk::Vec3(5, 0, 0));
    // Two bodies on one shell: a single vertex at the nose's corner, and one behind the tail.
    auto rest = std::make_shared<const pk::Visual::Vertices>(pk::Visual::Vertices{{1.0f, 0.0f, 2.0f}, {0.0f, 0.0f, -2.5f}});
    // The same vertices serve as rest and current shape, so there is no dent and both coupes can
    // go on sharing a mesh.
    a.setDeformation(rest, rest);
    b.setDeformation(rest, rest);
    pass.gather(engine);
    ASSERT_EQ(pass.instances().size(), 3u);
    EXPECT_EQ(instanceOf(a).meshId, instanceOf(b).meshId) << "one draw call for both coupes";
    EXPECT_NE(instanceOf(a).meshId, instanceOf(c).meshId);
    const int shared = instanceOf(a).meshId;

    // B's nose pushed in by 0.4 m: its shape moves, A's does not.
    auto dented = std::make_shared<const pk::Visual::Vertices>(pk::Visual::Vertices{{1.0f, 0.0f, 1.6f}, {0.0f, 0.0f, -2.5f}});
    b.setDeformation(rest, dented);
    pass.gather(engine);
    const int own = instanceOf(b).meshId;
    ASSERT_NE(own, shared);
    EXPECT_EQ(instanceOf(a).meshId, shared);
    const UnitMesh& before = pass.shape(shared);
    const UnitMesh& after = pass.shape(own);
    ASSERT_EQ(before.vertexCount(), after.vertexCount());
    // Keeps the largest backward shift at the nose and the largest shift either way at the tail.
    // Vertices are paired by index, which is why the counts are asserted equal first.
    float nose = 0.0f, tail = 0.0f;
    for (std::size_t k = 0; k < before.vertexCount(); ++k) {
        const float moved = corner(after, k).z - corner(before, k).z;
        // The mesh is in unit space, where the 4 m body runs from about -0.5 to 0.5. Beyond 0.4 is
        // therefore the part more than 1.6 m ahead of the centre.
        if (corner(before, k).z > 0.4f) nose = std::min(nose, moved);
        if (corner(before, k).z < -0.4f) tail = std::max(tail, std::abs(moved));
    }
    EXPECT_NEAR(nose, -0.4f / 4.0f, 1e-5f) << "0.4 m of a 4 m long body";
    EXPECT_EQ(tail, 0.0f) << "the tail follows the undented vertex behind it";

    // Gone from the render world, its own shape is handed to the next body dented.
    b.object().setActive(false);
    a.setDeformation(rest, dented);
    pass.gather(engine);
    EXPECT_EQ(instanceOf(a).meshId, own);
}

TEST_F(WorldPassScene, AHiddenVisualIsLeftOutUntilShownAgain) {
    auto& a = car("A", "coupe");
    auto& b = car("B", "pickup");
    b.object().transform().setPosition(pk::Vec3(5, 0, 0));
    // Hiding leaves both the object and the component active, so this is a separate way out of the
    // draw list from the disabling tested further down.
    b.setHidden(true);
    pass.gather(engine);
    ASSERT_EQ(pass.instances().size(), 1u);
    EXPECT_NO_THROW(instanceOf(a));
    b.setHidden(false);
    pass.gather(engine);
    EXPECT_EQ(pass.instances().size(), 2u);
    EXPECT_NO_THROW(instanceOf(b));
}

// Follows the arm through two moves. The first leads to a new bake that still holds it; the second
// takes it out of the baked set for good measure of the bake count, which must rise by exactly one
// each time.
TEST_F(WorldPassScene, TheStillShapesAreBakedOnlyWhenTheyChangeAndAShapeThatKeepsMovingIsLeftOut) {
    auto box = [](const char* name, pk::Vec3 at, pk::Vec3 size) -> pk::SceneObject& {
        auto& o = pk::create(name);
        o.add<pk::Visual>(pk::MeshKind::Box, size, pk::Material{});
        o.transform().setPosition(at);
        return o;
    };
    box("Floor", pk::Vec3(0, -0.5f, 0), pk::Vec3(40, 1, 40));
    box("Wall", pk::Vec3(5, 0.5f, 0), pk::Vec3(0.4f, 1, 20));
    auto& arm = box("Arm", pk::Vec3(-5, 1, 0), pk::Vec3(0.2f, 0.2f, 4));
    car("A", "coupe");
    pass.gather(engine);
    EXPECT_EQ(pass.stillBakes(), 1);
    EXPECT_EQ(pass.stillShapes().size(), 3u) << "floor, wall and arm; not the car";
    // Only gather is repeated and no engine frame runs, so game time stands still. The wait
    // between bakes after the first move below has to pass within the 40 gathers themselves.
    for (int i = 0; i < 40; ++i) pass.gather(engine);
    EXPECT_EQ(pass.stillBakes(), 1) << "nothing changed";
    // Moved once (a piece placed after it was made): baked again where it is now, at most
    // twice a second; moved again, it counts as moving and is left out.
    arm.transform().setPosition(pk::Vec3(-6, 1, 0));
    for (int i = 0; i < 40; ++i) pass.gather(engine);
    EXPECT_EQ(pass.stillBakes(), 2);
    EXPECT_EQ(pass.stillShapes().size(), 3u);
    arm.transform().setPosition(pk::Vec3(-7, 1, 0));
    // One gather is enough here, since taking a shape out does not wait as baking a moved one
    // does. Floor and wall remain.
    pass.gather(engine);
    EXPECT_EQ(pass.stillBakes(), 3) << "a shape gone is baked out at once";
    EXPECT_EQ(pass.stillShapes().size(), 2u);
    // The wall is 0.4 m thick around x = 5, so its near face is at 4.8 and this point lies 5 cm in
    // front of it, where the wall must shut out part of the light.
    EXPECT_LT(pass.stillOcclusion().openAt(4.75f, 0), 0.8f) << "the floor at the wall's foot";
}

TEST_F(WorldPassScene, TheCameraIsTheLiveMainCameraOfTheHighestDepth) {
    auto camera = [&](const char* name, float depth, float fov, pk::Vec3 at) -> pk::SceneObject& {
        auto& o = pk::create(name);
        o.tag = "MainCamera";
        o.transform().setPosition(at);
        auto& c = o.add<pk::Camera>();
        c.depth = depth;
        c.fieldOfView = fov;
        return o;
    };
    camera("Rig", 0.0f, 55.0f, pk::Vec3(1, 2, 3));
    auto& extra = camera("Extra", 2.0f, 30.0f, pk::Vec3(4, 5, 6));
    // This camera and the untagged one both have a greater depth than Extra. They would win if
    // either the live check or the tag check were dropped.
    auto& hidden = camera("Hidden", 9.0f, 90.0f, pk::Vec3(7, 8, 9));
    hidden.setActive(false);
    pk::create("Untagged").add<pk::Camera>().depth = 50.0f;

    pk::WorldPass::CameraView v = pk::WorldPass::cameraOf(engine);
    EXPECT_EQ(v.eye, pk::Vec3(4, 5, 6));
    EXPECT_EQ(v.fieldOfView, 30.0f);
    // With Extra switched off the choice falls back to Rig. cameraOf is static and looks at the
    // scene anew at each call, so no gather is needed.
    extra.setActive(false);
    v = pk::WorldPass::cameraOf(engine);
    EXPECT_EQ(v.eye, pk::Vec3(1, 2, 3));
    EXPECT_EQ(v.fieldOfView, 55.0f);
}

}  // namespace

namespace {

// A metre along +z in each physics step.
class MetreStepper : public pk::Component {
    PK_COMPONENT(MetreStepper)
public:
    // Moves exactly one metre per physics step whatever the step's length, so the position also
    // tells how many steps have run.
    void fixedUpdate() override { transform().setPosition(transform().position() + pk::Vec3(0, 0, 1)); }
};

TEST_F(WorldPassScene, AVisualIsDrawnWhileLiveThroughItsRenderWorldEntry) {
    pk::RenderWorld& world = pk::RenderWorld::shared();
    // The render world is shared, so counts are compared with what it held at the start and not
    // with zero.
    const int before = world.count();
    auto& a = car("A", "coupe");
    auto& b = car("B", "coupe");
    b.object().transform().setPosition(pk::Vec3(3, 0, 0));
    EXPECT_EQ(world.count(), before + 2);
    ASSERT_GE(a.renderHandle(), 0);
    EXPECT_NE(a.renderHandle(), b.renderHandle());
    pass.gather(engine);
    EXPECT_EQ(pass.instances().size(), 2u);

    struct Case {
        const char* what;
        std::function<void()> hide, show;
    } cases[] = {
        {"disabled", [&] { a.setEnabled(false); }, [&] { a.setEnabled(true); }},
        {"object deactivated", [&] { a.object().setActive(false); }, [&] { a.object().setActive(true); }},
    };
    // Each way of hiding must give up the handle at once, before any gather, and showing again
    // must bring the visual back into the list.
    for (const Case& c : cases) {
        c.hide();
        EXPECT_EQ(a.renderHandle(), -1) << c.what;
        pass.gather(engine);
        ASSERT_EQ(pass.instances().size(), 1u) << c.what;
        // B stands at x = 3, so this shows that the right one of the two was dropped.
        EXPECT_EQ(glm::vec3(pass.instances()[0].model[3]), pk::Vec3(3, 0, 0)) << c.what;
        c.show();
        pass.gather(engine);
        EXPECT_EQ(pass.instances().size(), 2u) << c.what;
    }

    // Destroyed: its handle is free, and the next visual's entry under it is drawn afresh.
    const int handle = b.renderHandle();
    // Read before the destroy, because b must not be touched afterwards. The handle is only a slot
    // number that gets used again; the generation tells the new owner of the slot from the old
    // one.
    const std::uint32_t generation = world.entries()[static_cast<std::size_t>(handle)].generation;
    pk::destroy(b.object());
    // A frame of zero length carries out the destruction without moving time on.
    engine.frame(0.0);
    EXPECT_EQ(world.count(), before + 1);
    auto& c = car("C", "pickup");
    c.object().transform().setPosition(pk::Vec3(0, 0, 9));
    EXPECT_EQ(c.renderHandle(), handle);
    EXPECT_GT(world.entries()[static_cast<std::size_t>(handle)].generation, generation);
    pass.gather(engine);
    ASSERT_EQ(pass.instances().size(), 2u);
    // The new car stands at z = 9. Had the pass kept what it knew of B under this handle, nothing
    // would be found there and the lookup would throw.
    EXPECT_NO_THROW(instanceOf(c));
}

TEST_F(WorldPassScene, ShapesAreDrawnAtTheirBlendedPose) {
    auto& v = car("Moving", "coupe");
    engine.frame(0.0);
    // Moved in a physics step, then a frame a quarter of a step later.
    v.object().add<MetreStepper>();
    // One full step of 0.02 s takes the object from z = 0 to z = 1. Drawing then blends from the
    // step's start to its end by the time left over.
    engine.frame(0.02);
    // Too short for another step: 0.005 / 0.02 gives a blend of 0.25, so the shape is drawn at z =
    // 0.25.
    engine.frame(0.005);
    pass.gather(engine);
    ASSERT_EQ(pass.instances().size(), 1u);
    EXPECT_NEAR(pass.instances()[0].model[3].z, 0.25f, 1e-5f) << "a quarter of the way from the step's start";
    // The leftover is now 0.01 s, half a step. No step has run and nothing was moved, yet the pose
    // must still be worked out again.
    engine.frame(0.005);
    pass.gather(engine);
    EXPECT_NEAR(pass.instances()[0].model[3].z, 0.5f, 1e-5f) << "worked out again with no change marked";
}

}  // namespace
