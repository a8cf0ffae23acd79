// Camera path: the smooth curve through the waypoints, its roll, rewriting it, and following it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/camerapath/CameraPath.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace {

using pk::CameraPath;
using pk::PathFollower;
using pk::PathSample;
using pk::PathWaypoint;
using pk::Vec3;

constexpr float kTol = 1e-3f;

class CameraPathTest : public ::testing::Test {
protected:
    void SetUp() override { pk::Log::clear(); }
    // Writes the waypoints straight into the public field, with no call to rebuild the curve, so
    // the path has to notice such changes itself. The component belongs to the engine's scene, and
    // a test may hold several paths at once.
    CameraPath& makePath(std::vector<PathWaypoint> points, bool looped = false) {
        auto& p = pk::create("Path").add<CameraPath>();
        p.waypoints = std::move(points);
        p.looped = looped;
        return p;
    }
    pk::Engine engine;
};

// Uneven spacing, height and a sharp turn: where a careless curve overshoots or loops.
const std::vector<PathWaypoint> kWinding = {
    {{0, 0, 0}, 0}, {{10, 2, 0}, 15}, {{11, 2, 1}, -20}, {{11, 0, 20}, 40}, {{-5, 3, 25}, 0},
};

TEST_F(CameraPathTest, PassesThroughEveryWaypointWithItsRollOpenAndLooped) {
    for (bool looped : {false, true}) {
        SCOPED_TRACE(looped ? "looped" : "open");
        CameraPath& path = makePath(kWinding, looped);
        // Five waypoints give four segments when open; looping adds a fifth, from the last back to
        // the first.
        ASSERT_EQ(path.segmentCount(), looped ? 5u : 4u);
        // Starts below zero so that the first waypoint, at distance 0, passes the strict
        // comparison.
        float previous = -1.0f;
        for (std::size_t i = 0; i < kWinding.size(); ++i) {
            const float d = path.waypointDistance(i);
            EXPECT_GT(d, previous) << i;
            previous = d;
            const PathSample s = path.evaluateAtDistance(d);
            EXPECT_NEAR(glm::distance(s.position, kWinding[i].position), 0.0f, kTol) << i;
            EXPECT_NEAR(s.roll, kWinding[i].roll, kTol) << i;
            // Unit forward along the path, and the rotation's forward is that direction.
            EXPECT_NEAR(glm::length(s.direction), 1.0f, kTol);
            // Local +Z is forward, so turning it by the sampled rotation must give the direction
            // of travel, whatever the roll.
            EXPECT_NEAR(glm::distance(s.rotation * Vec3(0, 0, 1), s.direction), 0.0f, kTol) << i;
        }
        EXPECT_NEAR(glm::distance(path.evaluate(0.0f).position, kWinding.front().position), 0.0f, kTol);
        const Vec3 end = looped ? kWinding.front().position : kWinding.back().position;
        EXPECT_NEAR(glm::distance(path.evaluate(1.0f).position, end), 0.0f, kTol);
        // The curve is no shorter than the straight legs between its waypoints.
        float chords = 0.0f;
        for (std::size_t i = 0; i + 1 < kWinding.size(); ++i)
            chords += glm::distance(kWinding[i].position, kWinding[i + 1].position);
        if (looped) chords += glm::distance(kWinding.back().position, kWinding.front().position);
        EXPECT_GE(path.length(), chords - kTol);
        // The upper bound catches a curve that swings wide or loops at the sharp turn: it may be
        // at most 30 % longer than the straight legs.
        EXPECT_LT(path.length(), chords * 1.3f);
    }
}

TEST_F(CameraPathTest, CurveIsSmoothAcrossWaypointsAndEvenlyParameterised) {
    CameraPath& path = makePath(kWinding);
    // Inner waypoints only, since the ends of an open path have a curve on one side.
    for (std::size_t i = 1; i + 1 < kWinding.size(); ++i) {
        const float d = path.waypointDistance(i);
        const Vec3 before = path.evaluateAtDistance(d - 0.01f).direction;
        const Vec3 after = path.evaluateAtDistance(d + 0.01f).direction;
        // A dot product of 0.99 between unit vectors is an angle of about 8 degrees, so the
        // direction may turn by no more than that within 0.02 around a waypoint.
        EXPECT_GT(glm::dot(before, after), 0.99f) << "kink at waypoint " << i;
    }
    // Equal steps of t are close to equal steps along the curve.
    const int steps = 200;
    const float expected = path.length() / steps;
    for (int k = 0; k < steps; ++k) {
        // This is the straight distance between two samples, slightly less than the curve between
        // them in a bend. The 5 % margin leaves room for that.
        const float step = glm::distance(path.evaluate(static_cast<float>(k) / steps).position,
                                         path.evaluate(static_cast<float>(k + 1) / steps).position);
        EXPECT_NEAR(step, expected, expected * 0.05f) << k;
    }
}

TEST_F(CameraPathTest, StraightPathHasItsChordLengthAndEasesRollBetweenWaypoints) {
    CameraPath& path = makePath({{{0, 0, 0}, 0}, {{10, 0, 0}, 90}, {{20, 0, 0}, 180}});
    EXPECT_NEAR(path.length(), 20.0f, kTol);
    // A quarter of 20 is 5, halfway along the first leg, so the roll is halfway from 0 to 90. At
    // 0.75 the point is halfway along the second leg, which gives 135.
    const PathSample quarter = path.evaluate(0.25f);
    EXPECT_NEAR(glm::distance(quarter.position, Vec3(5, 0, 0)), 0.0f, kTol);
    EXPECT_NEAR(quarter.roll, 45.0f, 0.01f);
    EXPECT_NEAR(glm::distance(quarter.direction, Vec3(1, 0, 0)), 0.0f, kTol);
    // Rolled 45 degrees about the way of travel: up leans sideways, never forwards.
    const Vec3 up = quarter.rotation * Vec3(0, 1, 0);
    EXPECT_NEAR(glm::degrees(std::acos(glm::dot(up, Vec3(0, 1, 0)))), 45.0f, 0.01f);
    EXPECT_NEAR(glm::dot(up, Vec3(1, 0, 0)), 0.0f, kTol);
    EXPECT_NEAR(path.evaluate(0.75f).roll, 135.0f, 0.01f);
    // Open paths clamp t; looped ones wrap.
    EXPECT_EQ(path.evaluate(-1.0f).position, path.evaluate(0.0f).position);
    EXPECT_EQ(path.evaluate(3.0f).position, path.evaluate(1.0f).position);
    path.looped = true;
    // Looping is switched on after the path was already sampled, so the answer must follow the new
    // shape. 1.25 wraps to 0.25.
    EXPECT_NEAR(glm::distance(path.evaluate(1.25f).position, path.evaluate(0.25f).position), 0.0f, kTol);
}

TEST_F(CameraPathTest, OverwritingWaypointsInPlaceReshapesThePath) {
    // Five authored waypoints, the first three rewritten the way a level lays its markers.
    CameraPath& path = makePath({{{0, 0, 0}, 5}, {{1, 0, 0}, 5}, {{2, 0, 0}, 5}, {{3, 0, 0}, 7}, {{4, 0, 0}, 9}});
    EXPECT_NEAR(path.length(), 4.0f, kTol);
    const Vec3 markers[] = {{-10, 0, 0}, {-5, 0, 0}, {0, 0, 0}};
    for (std::size_t i = 0; i < 3; ++i) path.waypoints[i] = PathWaypoint{markers[i], 0.0f};
    // The points now lie at -10, -5, 0, 3 and 4 on one line, so the length is 14.
    EXPECT_NEAR(path.length(), 14.0f, 0.05f);
    EXPECT_NEAR(glm::distance(path.evaluate(0.0f).position, markers[0]), 0.0f, kTol);
    EXPECT_NEAR(path.evaluate(0.0f).roll, 0.0f, kTol);
    // The last waypoint was not rewritten, so its authored roll of 9 must still be there.
    EXPECT_NEAR(path.evaluateAtDistance(path.waypointDistance(4)).roll, 9.0f, kTol);

    EXPECT_TRUE(path.setWaypoint(4, PathWaypoint{{4, 0, 6}, 0.0f}));
    EXPECT_GT(path.length(), 14.0f);
    // Index 5 equals the number of waypoints and is refused: setWaypoint replaces a point and does
    // not append one.
    EXPECT_FALSE(path.setWaypoint(5, PathWaypoint{}));
    EXPECT_EQ(path.waypoints.size(), 5u);
    EXPECT_TRUE(pk::Log::contains("waypoint 5 is past the end of its 5 waypoints; left unchanged"));
}

TEST_F(CameraPathTest, DegeneratePathsAnswerSafely) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CameraPath& empty = makePath({});
    EXPECT_EQ(empty.length(), 0.0f);
    EXPECT_EQ(empty.evaluate(0.5f).position, Vec3(0.0f));

    CameraPath& single = makePath({{{3, 4, 5}, 30}});
    EXPECT_EQ(single.evaluate(0.7f).position, Vec3(3, 4, 5));
    EXPECT_FLOAT_EQ(single.evaluate(0.7f).roll, 30.0f);

    // All in one place, and points repeated inside a path.
    CameraPath& heap = makePath({{{1, 1, 1}, 0}, {{1, 1, 1}, 10}, {{1, 1, 1}, 20}}, true);
    // With no length there is no way to divide t along the curve, so each sample must fall back to
    // the shared point.
    EXPECT_EQ(heap.length(), 0.0f);
    EXPECT_EQ(heap.evaluate(0.4f).position, Vec3(1, 1, 1));
    CameraPath& repeats = makePath({{{0, 0, 0}, 0}, {{0, 0, 0}, 0}, {{10, 0, 0}, 0}, {{10, 0, 0}, 0}, {{10, 10, 0}, 0}});
    // The two real legs are 10 each, and the repeated points add nothing. The wide margin allows
    // for the bend at the corner.
    EXPECT_NEAR(repeats.length(), 20.0f, 0.5f);
    for (int k = 0; k <= 20; ++k) {
        const PathSample s = repeats.evaluate(static_cast<float>(k) / 20);
        // Repeated points make segments of zero length, where a division by the length would give
        // NaN or infinity. The 21 samples run from one end of the path to the other.
        EXPECT_TRUE(std::isfinite(s.position.x) && std::isfinite(s.position.y) && std::isfinite(s.rotation.w)) << k;
    }

    // A non-number t reads as the start.
    EXPECT_EQ(repeats.evaluate(nan).position, repeats.evaluate(0.0f).position);
    // A vertical stretch still faces along the path.
    CameraPath& lift = makePath({{{0, 0, 0}, 0}, {{0, 10, 0}, 0}});
    // Going straight up, the travel direction is parallel to the world's up axis, so that axis
    // can't be used to work out the sideways direction.
    EXPECT_NEAR(glm::distance(lift.evaluate(0.5f).rotation * Vec3(0, 0, 1), Vec3(0, 1, 0)), 0.0f, kTol);
}

TEST_F(CameraPathTest, FollowerTravelsAtItsSpeedAndStopsAtTheEndOfAnOpenPath) {
    CameraPath& path = makePath({{{0, 0, 0}, 0}, {{10, 0, 0}, 0}, {{20, 0, 0}, 0}});
    auto& rider = pk::create("Rider");
    auto& follower = rider.add<PathFollower>();
    follower.path = &path;
    follower.speed = 4.0f;

    engine.frame(0.25);  // start places it at the beginning, then 1 m along
    EXPECT_NEAR(glm::distance(rider.transform().position(), Vec3(1, 0, 0)), 0.0f, kTol);
    EXPECT_NEAR(glm::distance(rider.transform().forward(), Vec3(1, 0, 0)), 0.0f, kTol);
    // With the first frame this makes four steps of 0.25 s at speed 4, so 4 m.
    for (int i = 0; i < 3; ++i) engine.frame(0.25);
    EXPECT_NEAR(glm::distance(rider.transform().position(), Vec3(4, 0, 0)), 0.0f, kTol);
    EXPECT_FALSE(follower.finished());

    // Thirty more steps would carry the rider to 34 m, well past the end. It must stop at 20 and
    // report that it has finished.
    for (int i = 0; i < 30; ++i) engine.frame(0.25);
    EXPECT_TRUE(follower.finished());
    EXPECT_NEAR(glm::distance(rider.transform().position(), Vec3(20, 0, 0)), 0.0f, kTol);

    // Looped, it comes round again and keeps its distance within one lap.
    path.looped = true;
    // Winding the distance back by hand has to be enough to set a finished follower going again.
    follower.distance = 0.0f;
    for (int i = 0; i < 60; ++i) engine.frame(0.25);  // 60 m
    // The way out and back is at least 40 long. A length from 40 to below 60 means that 60 m of
    // travel wraps exactly once, which the subtraction below relies on.
    ASSERT_GE(path.length(), 40.0f);
    ASSERT_LT(path.length(), 60.0f);
    EXPECT_NEAR(follower.distance, 60.0f - path.length(), 0.01f);
    EXPECT_NEAR(glm::distance(rider.transform().position(), path.evaluateAtDistance(60.0f).position), 0.0f, 0.01f);
    EXPECT_FALSE(follower.finished());
}

TEST_F(CameraPathTest, FollowerWithoutAPathLogsOnceAndStaysPut) {
    auto& rider = pk::create("Rider");
    rider.transform().setPosition(Vec3(1, 2, 3));
    rider.add<PathFollower>();
    for (int i = 0; i < 5; ++i) engine.frame(0.1);
    EXPECT_EQ(rider.transform().position(), Vec3(1, 2, 3));
    // Reading from 0 covers the whole log, which SetUp emptied. The missing path is met on five
    // frames but must be reported once, so that it doesn't flood the log.
    std::size_t cursor = 0;
    int errors = 0;
    for (auto& line : pk::Log::since(cursor)) errors += line.text.find("no camera path to follow") != std::string::npos;
    EXPECT_EQ(errors, 1);
}

}  // namespace
