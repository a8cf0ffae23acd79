// Stop lines: read from the barriers, the route's waits for traffic and the car park's gate;
// never in the target bay or where the car starts; paint only.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "GameFixture.h"
#include "platform/physics/Collider.h"
#include "platform/visual/Visual.h"
#include "scenes/StopLines.h"

namespace {

using Kind = scenes::StopLine::Kind;

scenes::LevelDescription level(const std::string& file) {
    auto parsed = scenes::loadLevelFile(file);
    EXPECT_TRUE(parsed.level) << parsed.error;
    return parsed.level.value_or(scenes::LevelDescription{});
}

TEST(StopLines, BeforeEachBarrierJunctionAndCarParkGate) {
    const struct Case {
        const char* file;
        Kind kind;
        int count;
        pk::Vec3 first;  // x, z of the first of that kind
        float heading, length;
        bool chevron;
    } cases[] = {
        // A metre before the arm (at z = 30, 4 m from its post at x = -2.8), across it.
        {"level9.json", Kind::Barrier, 1, {-0.8f, 0, 29.0f}, 0.0f, 4.0f, false},
        // The second barrier turned round: its arm reaches back towards -x; the car still comes up +z.
        {"level13.json", Kind::Barrier, 2, {-0.8f, 0, 21.0f}, 0.0f, 4.0f, false},
        // Short of the crossing road's edge (z = 25.5), wall to wall across the walled approach.
        {"level20.json", Kind::Junction, 1, {0.0f, 0, 24.9f}, 0.0f, 6.6f, true},
        // The city's four waits, each on its own side of the road, with an arrowhead before it.
        {"city.json", Kind::Junction, 4, {-47.5f, 0, 44.4f}, 0.0f, 5.0f, true},
        // The car park's gate (the checkpoint across the aisle at x = -8), on the side the route comes from.
        {"level5.json", Kind::Entrance, 1, {-9.6f, 0, 19.0f}, 90.0f, 8.0f, false},
        {"level30.json", Kind::Barrier, 1, {19.2f, 0, 51.0f}, 0.0f, 4.0f, false},
        {"level30.json", Kind::Junction, 1, {20.0f, 0, 65.9f}, 0.0f, 7.6f, true},
        // A checkpoint on a level with no rows of bays is only a gate: no line.
        {"level1.json", Kind::Entrance, 0, {}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " kind " + std::to_string(static_cast<int>(c.kind)));
        std::vector<scenes::StopLine> lines;
        for (const auto& l : scenes::stopLines(level(c.file)))
            if (l.kind == c.kind) lines.push_back(l);
        ASSERT_EQ(static_cast<int>(lines.size()), c.count);
        if (lines.empty()) continue;
        EXPECT_NEAR(lines[0].centre.x, c.first.x, 1e-3f);
        EXPECT_NEAR(lines[0].centre.z, c.first.z, 1e-3f);
        EXPECT_NEAR(lines[0].centre.y, 0.0f, 0.02f) << "on the floor";
        EXPECT_NEAR(std::remainder(lines[0].heading - c.heading, 360.0f), 0.0f, 1e-3f);
        EXPECT_NEAR(lines[0].length, c.length, 1e-3f);
        EXPECT_EQ(lines[0].chevron, c.chevron);
    }
}

bool inBox(const pk::Vec3& p, const pk::Vec3& centre, float yaw, float halfAcross, float halfAlong) {
    const float r = glm::radians(yaw);
    const pk::Vec3 d = p - centre;
    return std::abs(d.x * std::cos(r) - d.z * std::sin(r)) <= halfAcross && std::abs(d.x * std::sin(r) + d.z * std::cos(r)) <= halfAlong;
}

// Across every level file, and where a barrier stands over the spawn or the bay: no line where
// the car starts or parks.
TEST(StopLines, NeverInTheTargetBayNorOnTheSpawn) {
    std::vector<scenes::LevelDescription> levels;
    for (auto& entry : std::filesystem::directory_iterator(std::string(PARKLINE_DATA_ROOT) + "/levels"))
        if (entry.path().extension() == ".json") levels.push_back(level(entry.path().filename().string()));
    scenes::LevelDescription crowded = level("level9.json");
    scenes::Prop overSpawn = crowded.props[0], overBay = crowded.props[0];
    overSpawn.pose.position = crowded.start.position + pk::Vec3(-2.0f, -0.6f, 1.0f);
    overBay.pose.position = crowded.parking.pose.position + pk::Vec3(-2.0f, -1.0f, 1.0f);
    crowded.props = {overSpawn, overBay};
    levels.push_back(crowded);
    int total = 0;
    for (const auto& l : levels) {
        SCOPED_TRACE(l.name);
        const auto lines = scenes::stopLines(l);
        total += static_cast<int>(lines.size());
        for (const auto& line : lines) {
            const float r = glm::radians(line.heading);
            const pk::Vec3 across(std::cos(r), 0, -std::sin(r));
            for (float t : {-0.5f, -0.25f, 0.0f, 0.25f, 0.5f}) {
                const pk::Vec3 p = line.centre + across * (line.length * t);
                EXPECT_FALSE(inBox(p, l.parking.pose.position, l.parking.pose.rotation.y, l.parking.bay.width * 0.5f, l.parking.bay.length * 0.5f));
                EXPECT_FALSE(inBox(p, l.start.position, l.start.rotation.y, 1.0f, 2.3f));
            }
        }
    }
    EXPECT_EQ(scenes::stopLines(crowded).size(), 0u);
    EXPECT_GE(total, 20);
}

class StopLinesInLevels : public GameFixture {};

TEST_F(StopLinesInLevels, PaintedAsFlatDecalsOnly) {
    launch(30);
    frames(1);
    pk::SceneObject* lines = engine->findPath("StopLines");
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->childCount(), scenes::stopLines(level("level30.json")).size());
    EXPECT_GE(lines->childCount(), 2u);
    EXPECT_TRUE(lines->getAllInChildren<pk::Collider>(true).empty());
    for (auto* v : lines->getAllInChildren<pk::Visual>(true)) {
        EXPECT_EQ(v->material().name, "stopLine");
        EXPECT_LT(v->size().y, 0.05f) << "flat paint";
    }
}

}  // namespace
