// High contrast switched while a level runs: the world is restyled by the next frame, by the
// looks' names, and switched back it is exactly as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "LevelPlayFixture.h"
#include "core/DataManager.h"
#include "core/PlayerAids.h"
#include "garage/CarTable.h"
#include "platform/engine/Appearance.h"
#include "platform/visual/RenderWorld.h"
#include "platform/visual/Visual.h"
#include "scenes/Looks.h"
#include "world/GuideLines.h"

namespace {

using Aid = PlayerAids::Aid;

// The game's looks file read afresh, so the expectations switch no appearance.
const pk::Material& lookIn(bool highContrast, const std::string& name) {
    static const scenes::LooksParse file = [] {
        std::ifstream in(std::string(PARKLINE_DATA_ROOT) + "/looks/materials.json", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return scenes::parseLooks(text.str(), "materials.json");
    }();
    if (highContrast)
        if (auto it = file.highContrast.find(name); it != file.highContrast.end()) return it->second;
    return file.materials.at(name);
}

class LiveContrast : public LevelPlayFixture {
protected:
    void TearDown() override {
        LevelPlayFixture::TearDown();
        pk::Appearance::setHighContrast(false);
    }
    pk::Visual& visualOf(const std::string& path) {
        pk::SceneObject* o = engine->findPath(path);
        EXPECT_NE(o, nullptr) << path;
        pk::Visual* v = o ? o->get<pk::Visual>() : nullptr;
        if (!v) throw std::runtime_error("no visual on " + path);
        return *v;
    }
    // Every live visual's material, by its render handle.
    std::map<int, pk::Material> worn() {
        std::map<int, pk::Material> out;
        const auto& entries = pk::RenderWorld::shared().entries();
        for (std::size_t h = 0; h < entries.size(); ++h)
            if (const pk::Visual* v = entries[h].visual.get()) out[static_cast<int>(h)] = v->material();
        return out;
    }
};

// Level 3 has painted bay lines, a barrier and the target bay; the checks are by look name.
TEST_F(LiveContrast, SwitchedMidLevelTheWorldRestylesByTheNextFrameAndSwitchedBackIsAsItWas) {
    enterLevel(3);
    frames(5);
    const std::map<int, pk::Material> plain = worn();
    struct Watched {
        const char* path;
        const char* look;
    } watched[] = {{"Barrier1", "barrier"}, {"ParkingArea", "targetBay"}, {"Course/MarkingFloor", "bayLines"}};
    std::map<std::string, std::uint64_t> versions;
    for (const Watched& w : watched) {
        SCOPED_TRACE(w.path);
        ASSERT_EQ(visualOf(w.path).material(), lookIn(false, w.look));
        ASSERT_NE(lookIn(true, w.look), lookIn(false, w.look)) << "the look has a high-contrast variant";
        versions[w.path] = visualOf(w.path).version();
    }

    PlayerAids::set(Aid::HighContrast, true);
    frames(1);
    for (const Watched& w : watched) {
        SCOPED_TRACE(w.path);
        EXPECT_EQ(visualOf(w.path).material(), lookIn(true, w.look));
        EXPECT_GT(visualOf(w.path).version(), versions[w.path]) << "marked changed, so the renderer's entry is worked out again";
    }
    EXPECT_NE(worn(), plain);

    PlayerAids::set(Aid::HighContrast, false);
    frames(1);
    EXPECT_EQ(worn(), plain) << "every visual wears exactly what it wore before";
}

float luminance(const pk::Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// The chosen car's paint is its own: the restyle keeps it on the body and cabin while the
// rest of the car paint's look follows (a black car is drawn lifted off the dark road, its
// paint untouched); visuals that were not live at the switch (the reversing lines, hidden
// until the car reverses) or made after it (tyre marks) show the look in force.
TEST_F(LiveContrast, TheChosenPaintStaysAndVisualsShownLaterWearTheLookInForce) {
    const pk::Color paint = CarTable::game().car(1)->model.paint;
    ASSERT_LT(luminance(paint), lookIn(true, "carPaint").lift) << "car 1 is the dark one";
    launch();
    store->setInt("SC", 1);  // as the showroom leaves it
    DataManager::Instance->selectedcar = 1;
    frames(2);
    engine->loadScene(17);
    frames(5);
    ASSERT_TRUE(pk::Vehicle::active());
    pk::SceneObject& car = pk::Vehicle::active()->object();
    ASSERT_NE(car.find("GuideLines"), nullptr);
    ASSERT_FALSE(car.find("GuideLines")->activeSelf());

    PlayerAids::set(Aid::HighContrast, true);
    frames(1);
    for (const char* part : {"Body", "Cabin"}) {
        const pk::Visual* v = car.find(part) ? car.find(part)->get<pk::Visual>() : nullptr;
        ASSERT_NE(v, nullptr) << part;
        EXPECT_EQ(v->material().color, paint) << part;
        pk::Material expected = lookIn(true, "carPaint");
        expected.color = paint;
        EXPECT_EQ(v->material(), expected) << part;
        EXPECT_NEAR(luminance(pk::drawnColor(v->material())), expected.lift, 1e-4f) << part;
    }
    EXPECT_EQ(car.find("Wheel0")->get<pk::Visual>()->material(), lookIn(true, "tyre"));

    pk::Vehicle::active()->changeGear(-1);
    frames(30);
    pk::SceneObject* lines = car.find("GuideLines");
    ASSERT_TRUE(lines->activeSelf()) << "reversing shows the lines";
    ASSERT_FALSE(lines->children().empty());
    EXPECT_EQ(lines->children().front()->get<pk::Visual>()->material(), lookIn(true, "guideLine"));

    // Marks laid after the switch, from the paint the marks were given as the level was built.
    pk::Vehicle& vehicle = *pk::Vehicle::active();
    vehicle.changeGear(0);
    vehicle.throttle = 1.0f;
    frames(150);
    vehicle.throttle = 0.0f, vehicle.steering = 1.0f, vehicle.handbrake = true;
    frames(90);
    pk::SceneObject* marks = engine->findPath("TyreMarks");
    ASSERT_NE(marks, nullptr) << "the handbrake turn lays marks";
    for (const pk::Visual* v : marks->getAllInChildren<pk::Visual>(true)) EXPECT_EQ(v->material(), lookIn(true, "tyreMark"));

    PlayerAids::set(Aid::HighContrast, false);
    frames(1);
    for (const pk::Visual* v : marks->getAllInChildren<pk::Visual>(true)) EXPECT_EQ(v->material(), lookIn(false, "tyreMark"));
    EXPECT_EQ(pk::drawnColor(car.find("Body")->get<pk::Visual>()->material()), paint);
}

// The rule a restyle follows, on the game's own looks.
TEST(Restyle, TakesTheLookInForceAndKeepsWhatTheVisualMadeItsOwn) {
    pk::Appearance::setHighContrast(true);
    pk::Material painted = lookIn(false, "carPaint");
    painted.color = pk::Color{0.1f, 0.6f, 0.2f, 1.0f};
    pk::Material own;  // named after no look
    own.color = pk::Color{0.3f, 0.3f, 0.3f, 1.0f};
    pk::Material unknown = own;
    unknown.name = "noSuchLook";
    pk::Material expectedPaint = lookIn(true, "carPaint");
    expectedPaint.color = painted.color;
    struct Case {
        const char* what;
        pk::Material worn, expected;
    } cases[] = {
        {"plain to its variant", lookIn(false, "bayLines"), lookIn(true, "bayLines")},
        {"already in force", lookIn(true, "bayLines"), lookIn(true, "bayLines")},
        {"a look with no variant", lookIn(false, "grass"), lookIn(false, "grass")},
        {"its own colour kept", painted, expectedPaint},
        {"a material of its own", own, own},
        {"a name the looks do not hold", unknown, unknown},
    };
    for (const Case& c : cases) EXPECT_EQ(scenes::restyled(c.worn), c.expected) << c.what;
    pk::Appearance::setHighContrast(false);
    EXPECT_EQ(scenes::restyled(lookIn(true, "bayLines")), lookIn(false, "bayLines"));
}

TEST(DrawnColour, ADarkColourIsLiftedTowardsWhiteToItsLeastLuminanceAndNoOtherIs) {
    auto lifted = [](pk::Color c, float lift) {
        pk::Material m;
        m.color = c;
        m.lift = lift;
        return pk::drawnColor(m);
    };
    const pk::Color black{0.05f, 0.05f, 0.06f, 1.0f}, red{0.3f, 0.02f, 0.02f, 0.5f}, white = pk::Color::white();
    EXPECT_EQ(lifted(black, 0.0f), black) << "no lift";
    EXPECT_EQ(lifted(white, 0.3f), white) << "already light enough";
    for (const pk::Color& c : {black, red}) {
        const pk::Color up = lifted(c, 0.3f);
        EXPECT_NEAR(luminance(up), 0.3f, 1e-4f);
        EXPECT_EQ(up.a, c.a);
        // Towards white: each channel by the same share of what it lacks, so the order of the
        // channels (the hue) stays.
        EXPECT_GT(up.r, c.r);
        EXPECT_NEAR((up.r - c.r) / (1.0f - c.r), (up.g - c.g) / (1.0f - c.g), 1e-5f);
        EXPECT_GE(up.r, up.g);
    }
}

}  // namespace
