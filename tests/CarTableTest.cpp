// The car table: one file describes every car, and the level, the vehicle, the shop and the
// car count all follow it; a damaged file is refused with its place and the game keeps a car.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>

#include "TextMutation.h"
#include "core/DataManager.h"
#include "garage/CarTable.h"
#include "garage/ShopScript.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/Vehicle.h"
#include "scenes/CarRig.h"
#include "scenes/ServiceTemplates.h"
#include "world/BodyMesh.h"

namespace {

// Returns the game's own car file as raw text, the base for the damage and mutation tests. It
// reports no failure itself: if nothing could be read, damaged() finds no piece to replace and
// fails there.
std::string gameFile() {
    std::ifstream in(CarTable::gamePath(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(CarTable, EveryReaderFollowsTheTable) {
    // Loading is asserted on its own first, so a broken file stops the test with the reader's own
    // message.
    const CarTableParse parsed = CarTable::load(CarTable::gamePath());
    ASSERT_TRUE(parsed.cars) << parsed.error;
    const CarTable& table = CarTable::game();
    ASSERT_EQ(table.count(), 4);
    // The showroom's order holds: the first car is the pickup in the level too.
    EXPECT_EQ(table.car(0)->name, "Pickup");
    EXPECT_EQ(table.car(0)->model.body, "pickup");

    pk::Engine engine;
    auto& store = pk::instantiate(scenes::dataManagerTemplate());
    EXPECT_EQ(store.get<DataManager>()->totalCars, table.count());
    const auto templates = scenes::carTemplates();
    // The loop below indexes this list up to table.count(), so a shorter list has to stop the test
    // here.
    ASSERT_EQ(templates.size(), 4u);
    for (int i = 0; i < table.count(); ++i) {
        SCOPED_TRACE(i);
        const CarSpec& entry = *table.car(i);
        auto& car = pk::instantiate(templates[static_cast<std::size_t>(i)]);
        EXPECT_EQ(car.name, "Car" + std::to_string(i));
        EXPECT_FLOAT_EQ(car.get<pk::RigidBody>()->mass(), entry.tuning.mass);
        EXPECT_EQ(car.find("Body")->get<BodyMesh>()->appearance, entry.model.body);
        const pk::Vehicle& v = *car.get<pk::Vehicle>();
        EXPECT_FLOAT_EQ(v.wheels[0].radius, entry.model.wheelRadius);
        // The signs matter as well as the distances: wheel 0 is ahead of wheel 2 along z, and at a
        // smaller x than wheel 1.
        EXPECT_FLOAT_EQ(v.wheels[0].position.z - v.wheels[2].position.z, entry.model.wheelbase);
        EXPECT_FLOAT_EQ(v.wheels[1].position.x - v.wheels[0].position.x, entry.model.track);
        EXPECT_EQ(v.engine.gearRatios, entry.tuning.engine.gearRatios);
        EXPECT_EQ(ShopScript::carPrice(i), entry.price);
    }
    // One past the last car has price 0 and a null entry. A free car costs 0 too, so the price
    // alone can't tell the two apart.
    EXPECT_EQ(ShopScript::carPrice(table.count()), 0);
    EXPECT_EQ(table.car(table.count()), nullptr);
    EXPECT_EQ(table.car(-1), nullptr);
}

// Replaces the first occurrence of `from` in the game's own file.
std::string damaged(const std::string& from, const std::string& to) {
    std::string text = gameFile();
    const std::size_t at = text.find(from);
    // EXPECT, since ASSERT needs a void function. When the piece isn't found the text goes back
    // unchanged.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(CarTable, DamagedFilesNameWhatIsWrong) {
    // Each edit plants one fault. Raising the first torque point from 1000 to 9000 rpm makes the
    // next one, index 1, the point that fails to rise. The old gear list moves under "was", which
    // keeps the text valid JSON with an empty "gears".
    const struct {
        std::string text;
        const char* expected;
    } cases[] = {
        {"", "not valid JSON"},
        {"[]", "table: expected an object"},
        {R"({"cars": []})", "table.cars: expected an array of 1 to 64"},
        {damaged(R"("name": "Pickup",)", ""), "cars[0]: missing \"name\""},
        {damaged(R"("mass": 2100)", R"("mass": -5)"), "cars[0].tuning.mass: expected a number from"},
        {damaged(R"("band": "red")", R"("band": "purple")"), "cars[0].ratings.brake.band: unknown band \"purple\""},
        {damaged(R"("tab": "FerrariTab")", R"("tab": "Vireo")"), "cars[2].tab: unknown tab"},
        {damaged(R"("price": 250)", R"("price": 2.5)"), "cars[1].price: expected a whole number"},
        {damaged(R"([[1000, )", R"([[9000, )"), "cars[0].tuning.engine.torqueCurve[1]: rpm must rise"},
        {damaged(R"("gears": [)", R"("gears": [], "was": [)"), "cars[0].tuning.engine.gears: expected an array"},
        {damaged(R"("wheelbase": 3.3)", R"("wheelbase": 9.0)"), "cars[0].model.wheelbase: expected a number from"},
        {damaged(R"("paint": [0.72, 0.12, 0.10])", R"("paint": [0.72, "red", 0.10])"), "cars[0].model.paint[1]: expected a number"},
    };
    for (const auto& c : cases) {
        const CarTableParse parsed = CarTable::parse(c.text, "cars/bad.json");
        EXPECT_FALSE(parsed.cars) << c.expected;
        EXPECT_NE(parsed.error.find("cars/bad.json: "), std::string::npos) << parsed.error;
        EXPECT_NE(parsed.error.find(c.expected), std::string::npos) << parsed.error;
    }
    EXPECT_NE(CarTable::load("/nonexistent/cars.json").error.find("cannot be read"), std::string::npos);
}

TEST(CarTable, ADamagedFileLeavesOnePlainFreeCarThatBuilds) {
    // Cleared first, so a message left by an earlier test can't satisfy the check below.
    pk::Log::clear();
    const CarTable table = CarTable::from(CarTable::parse("{\"cars\": [", "cars/cut.json"));
    EXPECT_TRUE(pk::Log::contains("Car table cars/cut.json: not valid JSON"));
    ASSERT_EQ(table.count(), 1);
    EXPECT_EQ(table.car(0)->price, 0);
    EXPECT_EQ(table.car(0)->priceLabel(), "OPEN");

    pk::Engine engine;
    // The fallback car goes through the ordinary template builder, so it has to carry enough data
    // for a vehicle with four wheels.
    auto& car = pk::instantiate(scenes::carTemplate(*table.car(0), "Car0"));
    EXPECT_EQ(car.tag, "Player");
    EXPECT_EQ(car.get<pk::Vehicle>()->wheels.size(), 4u);
}

// Random damage to the real file, for a bounded time: the reader answers every input.
TEST(CarTable, SurvivesMutatedInput) {
    const std::string seed = gameFile();
    // A fixed seed gives the same sequence of mutants each time; the clock decides how far along
    // it a slow machine gets.
    std::mt19937 rng(20261223);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    int runs = 0;
    while (runs < 2000 && std::chrono::steady_clock::now() < deadline) {
        const std::string text = mutateText(seed, rng, 6);
        const CarTableParse parsed = CarTable::parse(text, "mutant.json");
        // Two bools that must differ: cars without an error, or an error without cars. Both or
        // neither fails.
        ASSERT_NE(parsed.cars.has_value(), !parsed.error.empty());
        if (parsed.cars) {
            ASSERT_FALSE(parsed.cars->empty());
        }
        ++runs;
    }
    // The time limit may end the loop early, but at least 101 mutants must have been read for the
    // test to count.
    EXPECT_GT(runs, 100);
}

}  // namespace
