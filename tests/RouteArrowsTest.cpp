// The arrows painted along a level's route: where they stand comes from the route (spacing,
// the heading of each leg, the floor under them), and on the road they are paint only.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GameFixture.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/visual/Visual.h"
#include "scenes/RouteArrows.h"

namespace {

scenes::LevelDescription flatLevel(std::vector<pk::Vec3> points, bool loop = false) {
    scenes::LevelDescription level;
    level.start.position = pk::Vec3(0.0f, 0.6f, 0.0f);
    scenes::Piece ground;
    ground.kind = scenes::Piece::Kind::Ground;
    ground.pose.position = pk::Vec3(0.0f, -0.5f, 0.0f);
    ground.size = pk::Vec3(400.0f, 1.0f, 400.0f);
    level.pieces.push_back(ground);
    for (const pk::Vec3& at : points) {
        scenes::RoutePoint p;
        p.at = at;
        level.route.points.push_back(p);
    }
    level.route.loop = loop;
    return level;
}

TEST(RouteArrows, EveryFewMetresAlongEachLegHeadingTheWayTheCarGoes) {
    const struct Case {
        const char* what;
        std::vector<pk::Vec3> points;
        bool loop;
        std::vector<std::pair<pk::Vec3, float>> expected;  // spot, heading
    } cases[] = {
        {"straight ahead, stopping short of the end", {{0, 0, 30}}, false,
         {{{0, 0, 5}, 0.0f}, {{0, 0, 11}, 0.0f}, {{0, 0, 17}, 0.0f}, {{0, 0, 23}, 0.0f}}},
        {"round a corner: the heading of the leg each lies on", {{0, 0, 8}, {-20, 0, 8}}, false,
         {{{0, 0, 5}, 0.0f}, {{-3, 0, 8}, -90.0f}, {{-9, 0, 8}, -90.0f}, {{-15, 0, 8}, -90.0f}}},
        {"a reversing leg points the way the car moves", {{0, 0, 10}, {0, 0, -2}}, false,
         {{{0, 0, 5}, 0.0f}, {{0, 0, 9}, 180.0f}, {{0, 0, 3}, 180.0f}}},
        {"a loop closes back to its first point, arrows all the way round", {{10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true,
         {{{5, 0, 0}, 90.0f}, {{10, 0, 1}, 0.0f}, {{10, 0, 7}, 0.0f}, {{7, 0, 10}, -90.0f}, {{1, 0, 10}, -90.0f},
          {{3.5355f, 0, 6.4645f}, 135.0f}, {{7.7782f, 0, 2.2218f}, 135.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto spots = scenes::routeArrows(flatLevel(c.points, c.loop));
        ASSERT_EQ(spots.size(), c.expected.size());
        for (std::size_t i = 0; i < spots.size(); ++i) {
            EXPECT_NEAR(spots[i].at.x, c.expected[i].first.x, 1e-3f) << i;
            EXPECT_NEAR(spots[i].at.z, c.expected[i].first.z, 1e-3f) << i;
            EXPECT_NEAR(spots[i].at.y, 0.0f, 1e-4f) << i << ": on the ground's top";
            EXPECT_NEAR(std::remainder(spots[i].heading - c.expected[i].second, 360.0f), 0.0f, 1e-3f) << i;
        }
    }
}

// Up a ramp and on along a deck that a higher road crosses over: each arrow lies on what the
// car drives on; over a gap there is nothing to paint on.
TEST(RouteArrows, EachLiesOnTheFloorTheCarDrivesOn) {
    auto level = flatLevel({{0, 0, 60}});
    scenes::Piece ramp;  // rises 2 m over z 10..30
    ramp.kind = scenes::Piece::Kind::Wedge;
    ramp.pose.position = pk::Vec3(0.0f, 0.0f, 20.0f);
    ramp.size = pk::Vec3(6.0f, 2.0f, 20.0f);
    scenes::Piece deck;  // level with the ramp's top, z 30..50
    deck.kind = scenes::Piece::Kind::Road;
    deck.pose.position = pk::Vec3(0.0f, 1.75f, 40.0f);
    deck.size = pk::Vec3(6.0f, 0.5f, 20.0f);
    scenes::Piece overhead = deck;  // a bridge far above, across the deck (z 38..44)
    overhead.pose.position = pk::Vec3(0.0f, 8.0f, 41.0f);
    overhead.pose.rotation = pk::Vec3(0.0f, 90.0f, 0.0f);
    overhead.size = pk::Vec3(6.0f, 0.5f, 30.0f);
    scenes::Piece high = overhead;  // and another over the gap after the deck (z 50..56)
    high.pose.position.z = 53.0f;
    level.pieces = {ramp, deck, overhead, high};
    scenes::Piece ground = flatLevel({}).pieces[0];
    ground.size = pk::Vec3(400.0f, 1.0f, 20.0f);  // z -10..10
    level.pieces.push_back(ground);
    scenes::Piece far = ground;                   // z 58..62
    far.pose.position.z = 60.0f;
    far.size.z = 4.0f;
    level.pieces.push_back(far);

    const auto spots = scenes::routeArrows(level);
    // At 5 (ground), 11, 17, 23, 29 (the ramp), 35, 41, 47 (the deck); 53 is over the gap,
    // under nothing but a bridge.
    ASSERT_EQ(spots.size(), 8u);
    EXPECT_NEAR(spots[0].at.y, 0.0f, 1e-3f);
    EXPECT_NEAR(spots[1].at.y, 0.1f, 1e-3f) << "a metre up the ramp";
    EXPECT_NEAR(spots[4].at.y, 1.9f, 1e-3f);
    EXPECT_NEAR(spots[6].at.z, 41.0f, 1e-3f);
    EXPECT_NEAR(spots[6].at.y, 2.0f, 1e-3f) << "on the deck, not on the bridge over it";
    EXPECT_NEAR(spots[7].at.z, 47.0f, 1e-3f);
}

class LevelArrows : public GameFixture {};

// Level 1 is painted (its loading panel says to follow the arrows); the arrows are drawn only,
// so no rule, ray or body meets them; a level that does not ask for them has none.
TEST_F(LevelArrows, LevelOneIsPaintedWithDecalsOnly) {
    launch(1);
    frames(2);
    pk::SceneObject* arrows = engine->findPath("RouteArrows");
    ASSERT_NE(arrows, nullptr);
    const auto level = scenes::loadLevelFile("level1.json");
    ASSERT_TRUE(level.level);
    ASSERT_EQ(arrows->childCount(), scenes::routeArrows(*level.level).size());
    EXPECT_GE(arrows->childCount(), 8u);
    for (std::size_t i = 0; i < arrows->childCount(); ++i) {
        const pk::SceneObject& arrow = arrows->child(i);
        SCOPED_TRACE(arrow.name);
        ASSERT_NE(arrow.get<pk::Visual>(), nullptr);
        EXPECT_EQ(arrow.get<pk::Visual>()->mesh(), pk::MeshKind::Arrow);
        EXPECT_EQ(arrow.get<pk::Collider>(), nullptr);
        EXPECT_EQ(arrow.get<pk::RigidBody>(), nullptr);
        EXPECT_EQ(arrow.childCount(), 0u);
    }
    launch(2);
    frames(1);
    EXPECT_EQ(engine->findPath("RouteArrows"), nullptr);
}

TEST(RouteArrows, TheFlagIsReadAndNeedsARoute) {
    const std::string base = R"({"name":"x","time":5,"start":{"position":[0,0,0]},"pieces":[{"kind":"ground","position":[0,0,0]}],"parking":{"position":[0,0,0]})";
    EXPECT_FALSE(scenes::parseLevel(base + "}", "a.json").level->arrows);
    EXPECT_TRUE(scenes::parseLevel(base + R"(,"arrows":true,"route":{"points":[{"at":[0,9]}]}})", "a.json").level->arrows);
    const auto notFlag = scenes::parseLevel(base + R"(,"arrows":"yes"})", "a.json");
    EXPECT_NE(notFlag.error.find("level.arrows: expected true or false"), std::string::npos) << notFlag.error;
    const auto noRoute = scenes::parseLevel(base + R"(,"arrows":true})", "a.json");
    EXPECT_NE(noRoute.error.find("arrows: arrows are painted along the route"), std::string::npos) << noRoute.error;
}

}  // namespace

namespace {

class BayNumbers : public GameFixture {};

// The bay carries the level's number in painted digits at its open end, drawn only; the city's
// bay, a place to stop rather than a level's goal, carries none.
TEST_F(BayNumbers, TheBayIsNumberedWithTheLevelsNumberInPaint) {
    const struct {
        int scene;
        std::size_t segments;  // seven-segment bars of its digits
    } cases[] = {{1, 2}, {17, 2 + 3}, {16, 2 + 6}, {scenes::kMainLevels + 1 + 8, 7}};  // "1", "17", "16", practice "8"
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        launch(c.scene);
        frames(1);
        pk::SceneObject* number = engine->findPath("ParkingArea/BayNumber");
        ASSERT_NE(number, nullptr);
        const auto looks = number->getAllInChildren<pk::Visual>(true);
        EXPECT_EQ(looks.size(), c.segments);
        EXPECT_TRUE(number->getAllInChildren<pk::Collider>(true).empty()) << "nothing to touch";
        // In the half of the bay the car drives in from.
        EXPECT_LT(number->transform().localPosition().z, -1.0f);
        // Inside the yellow outline (2.9 m either way from the middle, level 16's kerbside
        // lines run to 4), and clear of the heading arrow (1.7) where the level has one.
        const bool arrow = engine->findPath("ParkingArea/HeadingArrow") != nullptr;
        for (const pk::Visual* v : looks) {
            const float z = number->transform().localPosition().z + v->offset().z;
            EXPECT_LT(std::abs(z) + v->size().z * 0.5f, 2.9f);
            if (arrow) EXPECT_GT(std::abs(z) - v->size().z * 0.5f, 1.7f);
        }
    }
    launch(scenes::kCityIndex);
    frames(1);
    EXPECT_EQ(engine->findPath("ParkingArea/BayNumber"), nullptr);
}

}  // namespace
