// The ambient occlusion's math: a turned box's closed-form occlusion and the still shapes'
// occlusion baked over the floors at a level's load.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <vector>

#include "platform/render/OccluderBox.h"
#include "platform/render/StaticOcclusion.h"

namespace {

using pk::OccluderBox;
using pk::StaticOcclusion;
using pk::Vec3;

const Vec3 kUp(0, 1, 0);

glm::mat4 boxAt(Vec3 centre, Vec3 size, float yawDegrees = 0.0f) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), centre);
    m = glm::rotate(m, glm::radians(yawDegrees), kUp);
    return glm::scale(m, size);
}

// A car's body: 1.8 m wide, 0.9 m tall, 4.4 m long, its underside 0.3 m over the road, turned.
const OccluderBox kCar = OccluderBox::of(boxAt(Vec3(2, 0.75f, 5), Vec3(1.8f, 0.9f, 4.4f), 30.0f));

TEST(OccluderBox, AFloorIsDarkestUnderTheBodyLessBesideItAndOpenFarAway) {
    const Vec3 across = kCar.axis[0];
    const float under = kCar.occlusion(kCar.centre * Vec3(1, 0, 1), kUp);
    const float beside = kCar.occlusion(kCar.centre * Vec3(1, 0, 1) + across * 1.2f, kUp);
    const float twoMetres = kCar.occlusion(kCar.centre * Vec3(1, 0, 1) + across * 2.9f, kUp);
    EXPECT_GT(under, 0.7f) << "the underside covers most of the sky of the road under it";
    EXPECT_LT(under, 1.0f);
    EXPECT_GT(beside, 0.1f);
    EXPECT_LT(beside, under);
    EXPECT_LT(twoMetres, beside);
    EXPECT_LT(kCar.occlusion(Vec3(60, 0, 5), kUp), 1e-3f);
    // An infinite-ish slab overhead hides nearly the whole sky; the same slab underfoot nothing.
    const OccluderBox roof = OccluderBox::of(boxAt(Vec3(0, 1, 0), Vec3(400, 0.2f, 400)));
    EXPECT_GT(roof.occlusion(Vec3(0), kUp), 0.99f);
    EXPECT_EQ(roof.occlusion(Vec3(0, 2, 0), kUp), 0.0f);
}

TEST(OccluderBox, AWallBesideAFloorPointHidesHalfItsSkyAsTheFormFactorSays) {
    // A floor point at distance d from the foot of an endless wall of height H: the wall's
    // form factor is (1 - d / sqrt(d^2 + H^2)) / 2.
    const OccluderBox wall = OccluderBox::of(boxAt(Vec3(0, 1.5f, 0), Vec3(0.4f, 3.0f, 2000.0f)));
    for (float d : {0.01f, 0.5f, 1.0f, 3.0f}) {
        const float expected = 0.5f * (1.0f - d / std::sqrt(d * d + 9.0f));
        EXPECT_NEAR(wall.occlusion(Vec3(0.2f + d, 0.0f, 0.0f), kUp), expected, 2e-3f) << d;
    }
}

TEST(OccluderBox, PointsInsideOnOrUnderTheFootprintNeverGiveANegativeOrNaNShare) {
    for (const Vec3 local : {Vec3(0), Vec3(0.9f, -0.45f, 2.2f), Vec3(0.9f, -0.75f, 0), Vec3(0.3f, -0.45f, -1.0f), Vec3(0, -0.75f, 2.2f),
                             Vec3(0.9f, 0.45f, 2.2f), Vec3(0.5f, -0.4f, 0.0f)}) {
        const Vec3 p = kCar.centre + kCar.axis[0] * local.x + kCar.axis[1] * local.y + kCar.axis[2] * local.z;
        for (const Vec3 n : {kUp, -kUp, kCar.axis[0], glm::normalize(Vec3(1, 1, 0))}) {
            const float o = kCar.occlusion(p, n);
            EXPECT_TRUE(std::isfinite(o));
            EXPECT_GE(o, 0.0f);
            EXPECT_LE(o, 1.0f);
        }
    }
    const OccluderBox flat = OccluderBox::of(boxAt(Vec3(0), Vec3(2, 0, 2)));  // a degenerate box
    EXPECT_TRUE(std::isfinite(flat.occlusion(Vec3(0, -1, 0), kUp)));
}

std::vector<StaticOcclusion::Shape> yard() {
    // A 40 m floor whose top is at 0, a 1 m wall along x = 5, a kerb, a ramp and a bollard.
    return {{boxAt(Vec3(0, -0.5f, 0), Vec3(40, 1, 40)), pk::MeshKind::Box},
            {boxAt(Vec3(5.2f, 0.5f, 0), Vec3(0.4f, 1.0f, 20)), pk::MeshKind::Box},
            {boxAt(Vec3(-6, 0.075f, -3), Vec3(0.3f, 0.15f, 12), 90.0f), pk::MeshKind::Box},
            {boxAt(Vec3(-10, 0.5f, -10), Vec3(4, 1, 6)), pk::MeshKind::Ramp},
            {boxAt(Vec3(10, 0.5f, 10), Vec3(0.3f, 1, 0.3f)), pk::MeshKind::Cylinder},
            {boxAt(Vec3(0, 0.4f, 12), Vec3(0.5f, 0.8f, 0.5f)), pk::MeshKind::Cone}};
}

TEST(StaticOcclusion, TheFloorDarkensTowardsAWallsFootAndTheHeightsAreTheTops) {
    const StaticOcclusion baked = StaticOcclusion::bake(yard());
    ASSERT_FALSE(baked.empty());
    EXPECT_NEAR(baked.heightAt(0, 0), 0.0f, 1e-4f);
    EXPECT_NEAR(baked.heightAt(5.2f, 0), 1.0f, 1e-4f) << "the wall's top";
    EXPECT_NEAR(baked.heightAt(-10, -10), 0.5f, 0.15f) << "half way up the ramp";
    EXPECT_NEAR(baked.heightAt(10, 10), 1.0f, 1e-4f) << "the bollard's top";
    EXPECT_NEAR(baked.heightAt(0, 12), 0.0f, 1e-4f) << "cones are left out";
    EXPECT_EQ(baked.heightAt(100, 0), StaticOcclusion::kNoFloor);

    const float foot = baked.openAt(4.75f, 0), metre = baked.openAt(4.0f, 0), open = baked.openAt(-1.0f, 5.0f);
    EXPECT_LT(foot, 0.7f);
    EXPECT_LT(foot, metre);
    EXPECT_LT(metre, open);
    EXPECT_GT(open, 0.999f) << "nothing within reach";
    EXPECT_GT(baked.openAt(5.2f, 0), 0.99f) << "the wall's own top sees the sky";
    EXPECT_LT(baked.footOpenAt(5.2f, 0), 0.7f) << "and its foot is the floor's at the foot";
    EXPECT_EQ(baked.footOpenAt(4.0f, 0), metre);
    EXPECT_LT(baked.openAt(-6, -2.75f), 0.9f) << "the floor at a kerb's side";
    EXPECT_NEAR(baked.heightAt(-6, -3), 0.15f, 1e-4f);
    EXPECT_EQ(baked.openAt(0, 5.2f + StaticOcclusion::kReach + 2.0f), 1.0f);
}

TEST(StaticOcclusion, TheBakeIsTheSameEachTimeAndBoundedForALargeWorld) {
    EXPECT_EQ(StaticOcclusion::bake(yard()).cells(), StaticOcclusion::bake(yard()).cells());
    auto shapes = yard();
    shapes.push_back({boxAt(Vec3(0, -0.6f, 0), Vec3(5000, 1, 3000)), pk::MeshKind::Box});
    const StaticOcclusion large = StaticOcclusion::bake(shapes);
    EXPECT_LE(large.width(), StaticOcclusion::kMostCells);
    EXPECT_LE(large.depth(), StaticOcclusion::kMostCells);
    EXPECT_EQ(large.cells().size(), static_cast<std::size_t>(large.width() * large.depth() * StaticOcclusion::kChannels));
    // One stray shape far out: the grid coarsens and the bake does not run out of memory.
    shapes = yard();
    shapes.push_back({boxAt(Vec3(2.0e6f, 0, 2.0e6f), Vec3(1)), pk::MeshKind::Box});
    const StaticOcclusion stray = StaticOcclusion::bake(shapes);
    EXPECT_LE(stray.width(), StaticOcclusion::kMostCells);
    EXPECT_LE(stray.depth(), StaticOcclusion::kMostCells);
    EXPECT_TRUE(StaticOcclusion::bake({}).empty());
    // A shape with no extent or a broken matrix is left out rather than spoiling the grid.
    const StaticOcclusion broken = StaticOcclusion::bake({{glm::mat4(0.0f), pk::MeshKind::Box},
                                                          {glm::mat4(std::nanf("")), pk::MeshKind::Box},
                                                          {boxAt(Vec3(0), Vec3(2)), pk::MeshKind::Box}});
    EXPECT_EQ(broken.width(), 9);
}

}  // namespace
