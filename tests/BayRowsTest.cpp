// The other bays of a car park: read from the rows of parked cars, numbered round the target's
// number without clashing with it, painted where a driver going in reads them, drawn only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "GameFixture.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/visual/Visual.h"
#include "scenes/BayRows.h"

namespace {

scenes::Piece parked(float x, float z, float yaw = 0.0f) {
    scenes::Piece p;
    p.kind = scenes::Piece::Kind::ParkedCar;
    p.pose.position = pk::Vec3(x, 0.7f, z);
    p.pose.rotation = pk::Vec3(0.0f, yaw, 0.0f);
    p.size = pk::Vec3(1.8f, 1.4f, 4.2f);
    return p;
}

// A row of bays facing +z with the target at x = 0, the route coming up from -z.
scenes::LevelDescription carPark(std::vector<scenes::Piece> cars) {
    scenes::LevelDescription level;
    scenes::Piece ground;
    ground.kind = scenes::Piece::Kind::Ground;
    ground.pose.position = pk::Vec3(0.0f, -0.5f, 0.0f);
    ground.size = pk::Vec3(200.0f, 1.0f, 200.0f);
    level.pieces.push_back(ground);
    for (auto& c : cars) level.pieces.push_back(c);
    level.parking.pose.position = pk::Vec3(0.0f, 1.0f, 0.0f);
    level.parking.bay.length = 5.6f;
    level.parking.bay.width = 3.0f;
    level.start.position = pk::Vec3(0.0f, 0.6f, -20.0f);
    scenes::RoutePoint in;
    in.at = pk::Vec3(0.0f, 0.0f, 0.0f);
    level.route.points = {in};
    return level;
}

std::vector<int> numbersAlongX(std::vector<scenes::RowBay> bays, float z) {
    std::erase_if(bays, [&](const scenes::RowBay& b) { return std::abs(b.centre.z - z) > 0.1f; });
    std::sort(bays.begin(), bays.end(), [](auto& a, auto& b) { return a.centre.x < b.centre.x; });
    std::vector<int> out;
    for (auto& b : bays) out.push_back(b.target ? -b.number : b.number);  // the target negative
    return out;
}

TEST(BayRows, NumberedInSequenceRoundTheTargetsNumber) {
    const struct Case {
        const char* what;
        std::vector<scenes::Piece> cars;
        std::optional<int> target;
        std::vector<int> row;  // along +x (left to right going in), the target's negative
    } cases[] = {
        {"counting up left to right, the target keeping its number", {parked(-6, 0), parked(-3, 0), parked(3, 0)}, 7,
         {5, 6, -7, 8}},
        {"too low to count up to from the left: counted the other way", {parked(-6, 0), parked(-3, 0)}, 1, {3, 2, -1}},
        {"too low either way: up to the right, then on along the left", {parked(-6, 0), parked(-3, 0), parked(3, 0)}, 1,
         {4, 3, -1, 2}},
        {"a gap of two bays is two empty bays", {parked(-3, 0), parked(9, 0)}, 4, {3, -4, 5, 6, 7}},
        {"without a number for the target (the city) the others count from 1", {parked(-3, 0), parked(3, 0)}, std::nullopt,
         {1, 0, 2}},
        {"a wider gap ends the row; the next row counts on", {parked(-3, 0), parked(20, 0), parked(23, 0)}, 2, {1, -2, 3, 4}},
        {"a lone car, or cars nose to tail, make no row", {parked(12, 0), parked(40, 0), parked(40, 7)}, 9, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bays = scenes::rowBays(carPark(c.cars), c.target);
        EXPECT_EQ(numbersAlongX(bays, 0.0f), c.row);
        std::set<int> seen;
        for (auto& b : bays)
            if (b.number > 0) EXPECT_TRUE(seen.insert(b.number).second) << "bay " << b.number << " twice";
    }
}

// A second row across the aisle is entered from the aisle, and its numbers follow the first
// row's; a pillar in a gap is no bay (the lone car beyond it makes no row).
TEST(BayRows, AnotherRowFacesTheAisleAndCountsOnAfterTheTargetsRow) {
    auto level = carPark({parked(-9, 0), parked(-3, 0), parked(3, 0), parked(-3, -14, 180), parked(3, -14, 180), parked(6, -14, 180)});
    scenes::Piece pillar;
    pillar.kind = scenes::Piece::Kind::Pillar;
    pillar.pose.position = pk::Vec3(-6.0f, 1.5f, 0.0f);
    pillar.size = pk::Vec3(0.6f, 3.0f, 0.6f);
    level.pieces.push_back(pillar);
    level.start.position = pk::Vec3(-20.0f, 0.6f, -7.0f);
    scenes::RoutePoint aisle;
    aisle.at = pk::Vec3(-5.0f, 0.0f, -7.0f);
    level.route.points.insert(level.route.points.begin(), aisle);
    const auto bays = scenes::rowBays(level, 2);
    EXPECT_EQ(numbersAlongX(bays, 0.0f), (std::vector<int>{1, -2, 3}));
    // Going in facing -z, left to right runs towards -x; the gap at x = 0 is an empty bay.
    EXPECT_EQ(numbersAlongX(bays, -14.0f), (std::vector<int>{7, 6, 5, 4}));
    for (auto& b : bays)
        if (b.centre.z < -10.0f) EXPECT_NEAR(std::remainder(b.heading - 180.0f, 360.0f), 0.0f, 1e-3f) << b.number;
}

float toRoute(const scenes::LevelDescription& level, const pk::Vec3& p) {
    float best = 1e9f;
    pk::Vec3 last = level.start.position;
    for (const auto& r : level.route.points) {
        const pk::Vec3 a = last, b = r.at;
        const pk::Vec3 ab(b.x - a.x, 0.0f, b.z - a.z);
        const float l2 = ab.x * ab.x + ab.z * ab.z;
        const float t = l2 > 0 ? std::clamp(((p.x - a.x) * ab.x + (p.z - a.z) * ab.z) / l2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, std::hypot(p.x - a.x - ab.x * t, p.z - a.z - ab.z * t));
        last = b;
    }
    return best;
}

class BayRowsInLevels : public GameFixture {};

// On a car park level every other bay carries a number of its own, never the target's; the
// numbers lie at the end a driver comes in from; nothing of them can be touched.
TEST_F(BayRowsInLevels, TheOtherBaysOfACarParkCarryNumbersOfTheirOwn) {
    const struct {
        int scene;
        const char* file;
        std::size_t bays;  // besides the target
    } cases[] = {{5, "level5.json", 6}, {12, "level12.json", 17}, {11, "level11.json", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        launch(c.scene);
        frames(1);
        pk::SceneObject* rows = engine->findPath("BayRows");
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(rows->childCount(), c.bays);
        EXPECT_TRUE(rows->getAllInChildren<pk::Collider>(true).empty());
        EXPECT_TRUE(rows->getAllInChildren<pk::RigidBody>(true).empty());
        std::set<std::string> names;
        const auto level = scenes::loadLevelFile(c.file).level;
        ASSERT_TRUE(level);
        for (std::size_t i = 0; i < rows->childCount(); ++i) {
            const pk::SceneObject& bay = rows->child(i);
            EXPECT_TRUE(names.insert(bay.name).second) << bay.name << " twice";
            EXPECT_NE(bay.name, "Bay" + std::to_string(c.scene)) << "the target's number";
            const pk::SceneObject* number = bay.childCount() > 0 && bay.child(0).name == "BayNumber" ? &bay.child(0) : nullptr;
            ASSERT_NE(number, nullptr) << bay.name;
            // At the way in: the bay's -z end, the one nearer the route's last point.
            EXPECT_LT(number->transform().localPosition().z, -2.0f) << bay.name;
            // At the way in: the end of the bay nearer the aisle the route runs along.
            const pk::Vec3 mouth = number->transform().position();
            const pk::Vec3 back = bay.transform().position() * 2.0f - mouth;
            EXPECT_LT(toRoute(*level, mouth), toRoute(*level, back)) << bay.name;
        }
        // The target's own number at its way in too (level 11's bay is reversed into).
        const pk::SceneObject* own = engine->findPath("ParkingArea/BayNumber");
        ASSERT_NE(own, nullptr);
        EXPECT_LT(toRoute(*level, own->transform().position()),
                  toRoute(*level, own->parent()->transform().position() * 2.0f - own->transform().position()));
    }
}

}  // namespace
