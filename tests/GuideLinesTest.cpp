// Reversing guide lines: the bicycle-model strip the corners sweep, and when the car shows it.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "GameFixture.h"
#include "core/PlayerAids.h"
#include "level/CarController.h"
#include "platform/vehicle/Vehicle.h"
#include "world/GuideLines.h"
#include "world/GuidePath.h"

namespace {

using pk::Vec2;

GuidePath::Geometry car(float cornerZ) {
    GuidePath::Geometry g;
    g.wheelbase = 2.7f;
    g.rearAxleZ = -1.35f;
    g.halfWidth = 0.9f;
    g.cornerZ = cornerZ;
    return g;
}

float angleBetween(Vec2 a, Vec2 b) { return std::atan2(a.x * b.y - a.y * b.x, glm::dot(a, b)); }

// Steered, each corner runs on its own circle about the turning centre (the wheelbase over
// tan(steer) along the rear axle's line), turning by the travel over that radius.
TEST(GuidePath, CornersFollowTheArcOfTheSteer) {
    struct Case {
        float steerDegrees;
        bool backwards;
    } cases[] = {{10.0f, true}, {-10.0f, true}, {34.0f, true}, {-34.0f, false}, {20.0f, false}, {3.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "steer " << c.steerDegrees << (c.backwards ? " reversing" : " forwards"));
        const GuidePath::Geometry g = car(c.backwards ? -2.2f : 2.2f);
        const float k = GuidePath::curvature(g.wheelbase, c.steerDegrees);
        EXPECT_NEAR(1.0f / k, g.wheelbase / std::tan(glm::radians(c.steerDegrees)), 1e-3f);
        const GuidePath::Strip s = GuidePath::strip(g, k, 3.0f, 12, c.backwards);
        ASSERT_EQ(s.left.size(), 13u);
        ASSERT_EQ(s.markLeft.size(), 3u);
        const Vec2 centre(1.0f / k, g.rearAxleZ);
        for (const auto* line : {&s.left, &s.right}) {
            const Vec2 start = (*line)[0] - centre;
            for (std::size_t i = 0; i < line->size(); ++i) {
                const Vec2 now = (*line)[i] - centre;
                EXPECT_NEAR(glm::length(now), glm::length(start), 1e-3f) << "point " << i;
                const float travel = (c.backwards ? -3.0f : 3.0f) * static_cast<float>(i) / 12.0f;
                // Turned clockwise seen from above (x right, z forward) by k * travel.
                EXPECT_NEAR(-angleBetween(start, now), k * travel, 1e-4f) << "point " << i;
            }
        }
        // The bars stand where the corners are after each whole metre.
        EXPECT_NEAR(glm::distance(s.markLeft[1], s.left[8]), 0.0f, 1e-4f);
        EXPECT_NEAR(s.markHeading[2], k * (c.backwards ? -3.0f : 3.0f), 1e-5f);
        // Steering right, the strip bends right going forwards and the rear swings right reversing.
        const float sideways = s.left.back().x - s.left.front().x;
        EXPECT_EQ(sideways > 0.0f, c.steerDegrees > 0.0f);
    }
}

TEST(GuidePath, AWorkedQuarterTurnAndStraightBack) {
    // Wheelbase 3 at 45 degrees: a 3 m radius; reversing a quarter circle takes the rear
    // right corner from (1, -2.5) to (4, -3.5) and the left one from (-1, -2.5) to (4, -5.5):
    // the car then faces -x.
    GuidePath::Geometry g{3.0f, -1.5f, 1.0f, -2.5f};
    const float k = GuidePath::curvature(3.0f, 45.0f);
    const GuidePath::Strip s = GuidePath::strip(g, k, 1.5f * std::numbers::pi_v<float>, 1, true);
    EXPECT_NEAR(s.right[1].x, 4.0f, 1e-4f);
    EXPECT_NEAR(s.right[1].y, -3.5f, 1e-4f);
    EXPECT_NEAR(s.left[1].x, 4.0f, 1e-4f);
    EXPECT_NEAR(s.left[1].y, -5.5f, 1e-4f);

    // No steer: two straight lines, the bars square across them.
    const GuidePath::Strip straight = GuidePath::strip(car(-2.2f), GuidePath::curvature(2.7f, 0.0f), 3.0f, 6, true);
    EXPECT_FLOAT_EQ(straight.left.back().x, -0.9f);
    EXPECT_FLOAT_EQ(straight.right.back().x, 0.9f);
    EXPECT_NEAR(straight.right.back().y, -5.2f, 1e-5f);
    EXPECT_FLOAT_EQ(straight.markHeading[0], 0.0f);
}

TEST(GuidePath, TheSteeredWheelsMakeOneBicycle) {
    const float base = 2.7f, half = 0.8f;
    // The same angle on both wheels is the bicycle's angle.
    EXPECT_NEAR(GuidePath::curvatureOf(base, {{-half, 20.0f}, {half, 20.0f}}), GuidePath::curvature(base, 20.0f), 1e-5f);
    // Wheels turned about one centre 5 m to the right (the inner one more) agree on it exactly.
    const float inner = glm::degrees(std::atan(base / (5.0f - half))), outer = glm::degrees(std::atan(base / (5.0f + half)));
    EXPECT_NEAR(GuidePath::curvatureOf(base, {{-half, outer}, {half, inner}}), 1.0f / 5.0f, 1e-5f);
    EXPECT_FLOAT_EQ(GuidePath::curvatureOf(base, {{-half, 0.0f}, {half, 0.0f}}), 0.0f);
    EXPECT_FLOAT_EQ(GuidePath::curvatureOf(0.0f, {{-half, 20.0f}}), 0.0f) << "no wheelbase, no turn";
    EXPECT_FLOAT_EQ(GuidePath::curvatureOf(base, {}), 0.0f);
}

// On level 17, a straight run to a bay at z = 40.
class GuideLinesInLevel : public GameFixture {
protected:
    void enter() {
        launch();
        frames(2);
        engine->loadScene(17);
        frames(2);
        ASSERT_TRUE(pk::Vehicle::active());
        lines = pk::Vehicle::active()->object().get<GuideLines>();
        ASSERT_NE(lines, nullptr);
    }
    pk::Vehicle& vehicle() { return *pk::Vehicle::active(); }
    bool drawn() {
        pk::SceneObject* root = vehicle().object().find("GuideLines");
        return root && root->activeSelf();
    }
    GuideLines* lines = nullptr;
};

TEST_F(GuideLinesInLevel, ShowInReverseAndCreepingUpToTheBayOnly) {
    enter();
    frames(10);
    EXPECT_FALSE(drawn()) << "forwards, 40 m from the bay";

    vehicle().changeGear(-1);
    vehicle().steering = 1.0f;
    frames(30);
    ASSERT_TRUE(drawn());
    EXPECT_TRUE(lines->backwards());
    // Drawn from the vehicle's own steer: full lock is its max angle at a standstill.
    const float k = GuideLines::curvatureNow(vehicle());
    EXPECT_NEAR(k, GuidePath::curvature(2.7f, vehicle().maxSteerAngle), 0.05f);
    EXPECT_GT(lines->strip().left.back().x, lines->strip().left.front().x) << "the rear swings the way the wheels point";

    // Forwards fast, past the start: hidden; slowing down near the bay: shown ahead.
    vehicle().changeGear(0);
    vehicle().steering = 0.0f;
    for (int i = 0; i < 900 && vehicle().object().transform().position().z < 30.0f; ++i) {
        vehicle().throttle = vehicle().speedKmh() < 25.0f ? 0.7f : 0.0f;
        if (vehicle().object().transform().position().z > 18.0f) EXPECT_FALSE(drawn() && vehicle().speedKmh() > 9.0f);
        frames(1);
    }
    vehicle().throttle = 0.0f;
    vehicle().brake = 1.0f;
    for (int i = 0; i < 240 && vehicle().speedKmh() > 0.5f; ++i) frames(1);
    ASSERT_GT(vehicle().object().transform().position().z, 29.0f);
    EXPECT_TRUE(drawn()) << "at a crawl 10 m from the bay";
    EXPECT_FALSE(lines->backwards());
    EXPECT_GT(lines->strip().left.back().y, lines->strip().left.front().y) << "ahead of the front corners";
}

TEST_F(GuideLinesInLevel, SwitchedOffTheyNeverShow) {
    launch();
    PlayerAids::set(PlayerAids::Aid::GuideLines, false);
    enter();
    vehicle().changeGear(-1);
    frames(30);
    EXPECT_FALSE(drawn());
    // Switched back on while reversing: at once, not at the next level.
    PlayerAids::set(PlayerAids::Aid::GuideLines, true);
    frames(1);
    EXPECT_TRUE(drawn());
    PlayerAids::set(PlayerAids::Aid::GuideLines, false);
    frames(1);
    EXPECT_FALSE(drawn());
}

float contrast(const pk::Color& a, const pk::Color& b) {
    const auto luminance = [](const pk::Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// In high contrast every line and bar lies on a dark edge a little wider and lower than it,
// so the light lines stand off the bright bay fill; switched off, the edges go at once.
TEST_F(GuideLinesInLevel, InHighContrastEachPieceLiesOnADarkEdge) {
    enter();
    vehicle().changeGear(-1);
    vehicle().steering = 0.6f;  // a curve: each piece turned its own way
    frames(30);
    ASSERT_TRUE(drawn());
    EXPECT_FALSE(lines->edged()) << "the plain look has no edges";

    PlayerAids::set(PlayerAids::Aid::HighContrast, true);
    frames(1);
    ASSERT_TRUE(lines->edged());
    pk::SceneObject& root = *vehicle().object().find("GuideLines");
    pk::SceneObject& edges = *root.find("Edges");
    std::vector<pk::SceneObject*> pieces, under;
    for (const auto& c : root.children())
        if (c.get() != &edges) pieces.push_back(c.get());
    for (const auto& c : edges.children()) under.push_back(c.get());
    ASSERT_EQ(under.size(), pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(pieces[i]->name + " " + std::to_string(i));
        const pk::Transform &top = pieces[i]->transform(), &edge = under[i]->transform();
        const pk::Vec3 offset = edge.localPosition() - top.localPosition();
        EXPECT_NEAR(glm::length(pk::Vec2(offset.x, offset.z)), 0.0f, 1e-4f) << "centred under its piece";
        EXPECT_NEAR(offset.y, -GuideLines::kEdgeDrop, 1e-5f);
        EXPECT_NEAR(std::abs(glm::dot(edge.localRotation(), top.localRotation())), 1.0f, 1e-5f);
        const pk::Vec3 a = pieces[i]->get<pk::Visual>()->size(), b = under[i]->get<pk::Visual>()->size();
        EXPECT_NEAR(b.x - a.x, 2.0f * GuideLines::kEdge, 1e-4f);
        EXPECT_NEAR(b.z - a.z, 2.0f * GuideLines::kEdge, 1e-4f);
    }
    // Read against the yellow fill even laid over black, the darkest road.
    const pk::Color line = pk::drawnColor(pieces[0]->get<pk::Visual>()->material());
    const pk::Color edge = pk::drawnColor(under[0]->get<pk::Visual>()->material());
    pk::SceneObject* fill = pk::findWithTag("Parking") ? pk::findWithTag("Parking")->find("BayFill") : nullptr;
    ASSERT_NE(fill, nullptr);
    const pk::Color wash = pk::drawnColor(fill->get<pk::Visual>()->material());
    const pk::Color overBlack{wash.r * wash.a, wash.g * wash.a, wash.b * wash.a, 1.0f};
    EXPECT_GE(contrast(line, edge), 7.0f);
    EXPECT_GE(contrast(overBlack, edge), 4.5f);

    PlayerAids::set(PlayerAids::Aid::HighContrast, false);
    frames(1);
    EXPECT_TRUE(drawn());
    EXPECT_FALSE(lines->edged());
}

}  // namespace
