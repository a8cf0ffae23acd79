// The sun's shadow cascades without GL: where the view is split, what each map covers, that
// a moving camera moves the maps in whole texels, the lit shader's mapping between the maps,
// and which maps a frame draws.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <vector>

#include "platform/render/ShadowCascades.h"

namespace {

using pk::ShadowCascades;
using pk::Vec3;

const Vec3 kSun = glm::normalize(Vec3(-0.45f, -0.8f, -0.35f));

// The chase camera: 5 m up, 10 m behind a car on the ground, looking at it.
struct Chase {
    Vec3 eye{0.0f, 5.0f, -10.0f};
    Vec3 forward = glm::normalize(Vec3(0.0f, -4.25f, 10.0f));
    float fov = 50.0f, aspect = 16.0f / 9.0f;
    ShadowCascades::Covers covers(int count, float distance = 42.0f, int size = 1024) const {
        return ShadowCascades::fitAll(eye, forward, fov, aspect, distance, count, size, kSun);
    }
};

// A world point in a map's 0..1 coordinates (and its depth).
Vec3 inMap(const pk::ShadowCover& c, Vec3 p) { return Vec3(c.viewProj * glm::vec4(p, 1.0f)) * 0.5f + 0.5f; }

TEST(ShadowCascades, SplitsGrowNearestFirstAndEndAtTheDistance) {
    struct Case {
        float distance;
        int count, used;
    } cases[] = {{30.0f, 1, 1}, {42.0f, 2, 2}, {60.0f, 3, 3}, {60.0f, 7, 3}, {42.0f, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " m in " << c.count);
        const auto ends = ShadowCascades::splits(c.distance, c.count);
        EXPECT_FLOAT_EQ(ends[static_cast<std::size_t>(c.used - 1)], c.distance);
        float before = 0.0f;
        for (int i = 0; i < c.used; ++i) {
            const float end = ends[static_cast<std::size_t>(i)];
            EXPECT_GT(end, before);
            // Nearer than an even split would put it: the near maps are the small, sharp ones.
            if (i + 1 < c.used) {
                EXPECT_LT(end, c.distance * static_cast<float>(i + 1) / static_cast<float>(c.used));
            }
            before = end;
        }
    }
}

TEST(ShadowCascades, TheNearMapHoldsTheCarAndIsSharperThanTheFarOnes) {
    const Chase view;
    const auto covers = view.covers(3, 60.0f);
    // The car and the ground round it, well clear of the band where the next map takes over.
    for (Vec3 p : {Vec3(0, 0, 0), Vec3(1, 1.5f, 2.5f), Vec3(-1, 0, -2.5f), Vec3(-2, 0, 1.5f)}) {
        const Vec3 q = inMap(covers[0], p);
        EXPECT_LT(std::max(std::abs(q.x - 0.5f), std::abs(q.y - 0.5f)) * 2.0f, 0.8f) << p.x << " " << p.z;
        EXPECT_GT(q.z, 0.0f);
        EXPECT_LT(q.z, 1.0f);
    }
    EXPECT_LT(covers[0].radius, covers[1].radius);
    EXPECT_LT(covers[1].radius, covers[2].radius);
    // The far map still reaches the ground the view sees at its distance.
    const Vec3 far = view.eye + view.forward * 55.0f;
    const Vec3 q = inMap(covers[2], Vec3(far.x, 0.0f, far.z));
    EXPECT_LT(std::max(std::abs(q.x - 0.5f), std::abs(q.y - 0.5f)) * 2.0f, 1.0f);
}

TEST(ShadowCascades, ACameraMovingALittleMovesEveryMapInWholeTexelsOnly) {
    // A point fixed in the world lands on the same place within its texel however the camera
    // moves, turns or widens its view a little: the edges do not crawl.
    constexpr int kSize = 1024;
    const Vec3 mark(0.37f, 0.0f, 3.11f);
    Chase view;
    const auto first = view.covers(3, 60.0f, kSize);
    auto within = [](const pk::ShadowCover& c, Vec3 p) {
        const Vec3 q = inMap(c, p) * static_cast<float>(kSize);
        return glm::vec2(q.x - std::floor(q.x), q.y - std::floor(q.y));
    };
    for (int step = 1; step <= 40; ++step) {
        view.eye += Vec3(0.013f, 0.002f, 0.031f);
        view.forward = glm::angleAxis(glm::radians(0.05f), Vec3(0, 1, 0)) * view.forward;
        view.fov = 50.0f + 0.01f * static_cast<float>(step);
        const auto now = view.covers(3, 60.0f, kSize);
        for (int i = 0; i < 3; ++i) {
            const auto k = static_cast<std::size_t>(i);
            SCOPED_TRACE(testing::Message() << "step " << step << ", map " << i);
            ASSERT_FLOAT_EQ(now[k].radius, first[k].radius) << "a small change of view keeps each map's size";
            const glm::vec2 a = within(first[k], mark), b = within(now[k], mark);
            // Across a texel's edge the fractions are near 0 and near 1: compare round the circle.
            for (int axis = 0; axis < 2; ++axis) {
                const float d = std::abs(a[axis] - b[axis]);
                EXPECT_LT(std::min(d, 1.0f - d), 0.02f);
            }
        }
    }
}

TEST(ShadowCascades, TheShadersMappingFromTheNearestMapLandsWhereEachMapDrewAPoint) {
    for (int count : {2, 3}) {
        ShadowCascades cascades;
        cascades.reset(count, 1024);
        const Chase view;
        const auto covers = view.covers(count);
        cascades.plan(covers, 1, 1);
        const auto look = cascades.lookup();
        for (Vec3 p : {Vec3(0, 0, 0), Vec3(8, 3, 20), Vec3(-15, 0, 35), Vec3(4, 12, 9)}) {
            const Vec3 first = inMap(covers[0], p);
            for (int i = 0; i < count; ++i) {
                const auto k = static_cast<std::size_t>(i);
                const Vec3 mapped = first * Vec3(look.scale[k]) + Vec3(look.offset[k]);
                const Vec3 direct = inMap(covers[k], p);
                EXPECT_NEAR(mapped.x, direct.x, 1e-4f) << count << " maps, map " << i;
                EXPECT_NEAR(mapped.y, direct.y, 1e-4f);
                EXPECT_NEAR(mapped.z, direct.z, 1e-4f);
            }
        }
        // The squares tile the texture two to a row without overlapping, the second right of
        // the first and the third above it, as the shader looks them up.
        EXPECT_EQ(cascades.width(), 2048);
        EXPECT_EQ(cascades.height(), count > 2 ? 2048 : 1024);
        EXPECT_EQ(cascades.tile(1), glm::ivec3(1024, 0, 1024));
        if (count > 2) EXPECT_EQ(cascades.tile(2), glm::ivec3(0, 1024, 1024));
        EXPECT_EQ(look.tile, glm::vec2(0.5f, count > 2 ? 0.5f : 1.0f));
        EXPECT_EQ(look.offset[static_cast<std::size_t>(count - 1)].w, 1.0f) << "the farthest map fades out";
        EXPECT_EQ(look.offset[0].w, 0.0f);
    }
}

TEST(ShadowCascades, TheNearMapFollowsEveryFrameTheFarOnesAtMostEveryOther) {
    struct Case {
        int count;
        std::vector<unsigned> drawn;  // frame by frame, the world moving every frame
    } cases[] = {
        {1, {0b1, 0b1, 0b1, 0b1}},
        {2, {0b11, 0b01, 0b11, 0b01, 0b11}},
        // Two far maps take turns, one each frame.
        {3, {0b111, 0b011, 0b101, 0b011, 0b101}},
    };
    for (const Case& c : cases) {
        ShadowCascades cascades;
        cascades.reset(c.count, 1024);
        const auto covers = Chase{}.covers(c.count);
        for (std::size_t f = 0; f < c.drawn.size(); ++f) {
            EXPECT_EQ(cascades.plan(covers, f + 1, static_cast<std::int64_t>(f)), c.drawn[f]) << c.count << " maps, frame " << f;
            EXPECT_EQ(cascades.waiting(), c.drawn[f] != (1u << c.count) - 1) << "a far map left for the next frame";
        }
    }

    ShadowCascades cascades;
    cascades.reset(2, 1024);
    Chase view;
    cascades.plan(view.covers(2), 1, 10);
    view.eye.z += 0.5f;  // the camera alone moved: both maps' covers shift
    EXPECT_EQ(cascades.plan(view.covers(2), 1, 11), 0b01u);
    EXPECT_TRUE(cascades.waiting());
    EXPECT_EQ(cascades.plan(view.covers(2), 1, 12), 0b10u) << "the far map's turn, the near one already holds this view";
    EXPECT_EQ(cascades.plan(view.covers(2), 1, 13), 0u) << "nothing moved: nothing drawn";
    EXPECT_FALSE(cascades.waiting());
    EXPECT_EQ(cascades.plan(view.covers(2), 2, 40), 0b11u) << "frames not drawn in between: every map that is out of date";
    cascades.forget();
    EXPECT_EQ(cascades.plan(view.covers(2), 2, 41), 0b11u) << "maps drawn over are drawn again";
}

}  // namespace
