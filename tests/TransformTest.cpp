// Transforms: world poses cached until something above or at them moves.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"

namespace {

using pk::Vec3;

// Compares each axis within 1e-4, since turning by 90 degrees leaves small float errors where a
// zero is expected.
void expectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Each way a pose can change reaches the grandchild's world pose and its version.
TEST(Transform, EveryMoveAboveOrAtAnObjectShowsInItsWorldPoseAndVersion) {
    // No frame is run in this test: a pose is brought up to date when it is read.
    pk::Engine engine(pk::Systems::none);
    auto& root = pk::create("Root");
    auto& mid = pk::create("Mid", &root);
    auto& leaf = pk::create("Leaf", &mid);
    leaf.transform().setLocalPosition(Vec3(0, 0, 1));
    auto& other = pk::create("Other");
    other.transform().setLocalPosition(Vec3(0, 5, 0));

    // The objects arrive as arguments because a lambda stored in a plain function pointer cannot
    // capture them.
    struct Move {
        const char* what;
        void (*apply)(pk::SceneObject& root, pk::SceneObject& mid, pk::SceneObject& leaf, pk::SceneObject& other);
        Vec3 leafAt;
    };
    const Move moves[] = {
        {"root moves", [](auto& r, auto&, auto&, auto&) { r.transform().setLocalPosition(Vec3(10, 0, 0)); }, {10, 0, 1}},
        {"mid turns", [](auto&, auto& m, auto&, auto&) { m.transform().setLocalRotation(pk::fromEulerDegrees(Vec3(0, 90, 0))); },
         {11, 0, 0}},
        {"root grows", [](auto& r, auto&, auto&, auto&) { r.transform().setLocalScale(Vec3(2)); }, {12, 0, 0}},
        {"leaf moves", [](auto&, auto&, auto& l, auto&) { l.transform().setLocalPosition(Vec3(0, 0, 2)); }, {14, 0, 0}},
        {"mid changes parent", [](auto&, auto& m, auto&, auto& o) { m.setParent(&o, false); }, {2, 5, 0}},
        {"world pose set under a parent", [](auto&, auto&, auto& l, auto&) { l.transform().setPosition(Vec3(1, 2, 3)); },
         {1, 2, 3}},
    };
    // The moves add up. The leaf starts 1 along Z; with the root at 10 it is at (10, 0, 1).
    // Turning mid by 90 degrees swings +Z to +X, giving 11. Scale 2 doubles the offset to 12, and
    // a local offset of 2 makes 14. Under the other parent, mid keeps its local turn but loses the
    // scale: (2, 5, 0).
    for (const Move& m : moves) {
        SCOPED_TRACE(m.what);
        const auto before = leaf.transform().version();
        m.apply(root, mid, leaf, other);
        // The version is read before the position, so it has to notice the move by itself and not
        // rely on a pose read to refresh it.
        EXPECT_NE(leaf.transform().version(), before);
        expectNear(leaf.transform().position(), m.leafAt);
    }
    // Nothing moved: the same version, however often it is read.
    const auto settled = leaf.transform().version();
    EXPECT_EQ(leaf.transform().version(), settled);
    other.transform().setLocalPosition(other.transform().localPosition());
    // Reading the pose refreshes the cache; the version must still differ from the settled one
    // afterwards.
    leaf.transform().position();
    EXPECT_NE(leaf.transform().version(), settled);  // a write counts even when the value is the same
}

TEST(Transform, WorldWritesUnderAnIdentityOrAMovedParent) {
    pk::Engine engine(pk::Systems::none);
    auto& parent = pk::create("Parent");
    auto& child = pk::create("Child", &parent);
    child.transform().setPosition(Vec3(3, 4, 5));
    EXPECT_TRUE(parent.transform().isIdentityInWorld());
    // Under an identity parent the world position is stored as the local one without conversion
    // error, hence the exact comparison.
    EXPECT_EQ(child.transform().localPosition(), Vec3(3, 4, 5));

    parent.transform().setLocalPosition(Vec3(1, 0, 0));
    parent.transform().setLocalRotation(pk::fromEulerDegrees(Vec3(0, 90, 0)));
    EXPECT_FALSE(parent.transform().isIdentityInWorld());
    child.transform().setPosition(Vec3(3, 4, 5));
    // Written after the position, which is checked next: turning the child must not move it.
    child.transform().setRotation(pk::identityRotation());
    expectNear(child.transform().position(), Vec3(3, 4, 5));
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1.
    EXPECT_NEAR(std::abs(glm::dot(child.transform().rotation(), pk::identityRotation())), 1.0f, 1e-5f);
    // Ties the two spaces together: taking the world position back through the parent must give
    // the stored local position.
    expectNear(parent.transform().inverseTransformPoint(child.transform().position()), child.transform().localPosition());
}

}  // namespace
