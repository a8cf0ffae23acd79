// The player-car spawner, the traffic density panel and the waypoint path.
#include <string>
#include <vector>

#include "GameFixture.h"
#include "platform/engine/Time.h"
#include "platform/traffic/TrafficController.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "scenes/WorldRig.h"
#include "world/DensityController.h"
#include "world/SpawnCars.h"
#include "world/WaypointPath.h"

namespace {

// Sixty of these frames make about one second. Tests that wait on a one-second timer run 59 or 61
// frames, so neither side depends on how sixty fractions add up.
constexpr double kFrame = 1.0 / 60.0;

// Records where its object stood when its creation step ran.
class SpawnPoseProbe : public pk::Component {
    PK_COMPONENT(SpawnPoseProbe)
public:
    // Starts at -99 on each axis, so a probe whose creation step did not run cannot match the
    // spawn point (4, 0.5, -7).
    pk::Vec3 positionAtAwake{-99.0f};
    void awake() override { positionAtAwake = transform().position(); }
};

// Looks up the player car in its start step, as the camera and the car rules do.
class SpawnPlayerFinder : public pk::Component {
    PK_COMPONENT(SpawnPlayerFinder)
public:
    // Stays empty if no object carries the tag when the start step runs, which then fails the
    // comparison with the car's name.
    std::string found;
    void start() override {
        if (pk::SceneObject* car = pk::findWithTag("Player")) found = car->name;
    }
};

// The number goes into the name, so a test can tell which template was used: carTemplate(2) builds
// "Car2". The tag is set inside the build function because the tests and the finder look the car
// up by it.
pk::Template carTemplate(int number) {
    return pk::Template{"Car" + std::to_string(number), [](pk::SceneObject& root) {
                            root.tag = "Player";
                            root.add<SpawnPoseProbe>();
                        }};
}

class SpawnerTest : public GameFixture {
protected:
    // A level holding the progress store, a spawner with four cars and a start-step observer.
    void launchLevel(int selected, std::size_t templates = 4) {
        store->setString("HC", "RHS");  // not a first run
        store->setInt("SC", selected);
        // The old engine goes before the new one is built. Assigning over it directly would
        // construct the second while the first was still alive.
        engine.reset();
        engine = std::make_unique<pk::Engine>();
        // The count is captured by value because the engine keeps this function and runs it later,
        // when the scene loads.
        engine->addScene("Level", [templates](pk::Scene&) {
            pk::create("DataManager").add<DataManager>();
            // Made ahead of the spawner, so the finder gets no help from being created after the
            // car.
            pk::create("Finder").add<SpawnPlayerFinder>();
            std::vector<pk::Template> cars;
            // Templates go in by index, so car number i selects "Car" plus i. With the default of
            // four, 3 is the last valid number.
            for (std::size_t i = 0; i < templates; ++i) cars.push_back(carTemplate(int(i)));
            scenes::buildSpawner(scenes::Pose{pk::Vec3(4.0f, 0.5f, -7.0f), pk::Vec3(0.0f, 135.0f, 0.0f)}, cars);
        });
        // Builds the level at once: the tests look for the car right after this, before they run a
        // frame.
        engine->loadSceneNow(0);
    }
    // Looked up by name on each call, since launchLevel replaces the engine and a kept pointer
    // would dangle.
    pk::SceneObject* spawner() { return engine->find("CarSpawner"); }
};

TEST_F(SpawnerTest, SpawnsTheSelectedCarAtTheSpawnersPoseBeforeAnyStart) {
    // The first, a middle and the last of the four templates.
    for (int selected : {0, 2, 3}) {
        SCOPED_TRACE(selected);
        launchLevel(selected);
        const auto players = engine->findAllWithTag("Player");
        ASSERT_EQ(players.size(), 1u);
        pk::SceneObject& car = *players.front();
        EXPECT_EQ(car.name, "Car" + std::to_string(selected));
        const pk::Vec3 at(4.0f, 0.5f, -7.0f);
        EXPECT_EQ(car.get<SpawnPoseProbe>()->positionAtAwake, at) << "placed before its own creation step";
        EXPECT_EQ(car.transform().position(), at);
        // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1
        // when the car faces as the spawner does. Hence the absolute value.
        EXPECT_NEAR(std::abs(glm::dot(car.transform().rotation(), spawner()->transform().rotation())), 1.0f, 1e-6f);
        frames(1);
        EXPECT_EQ(engine->find("Finder")->get<SpawnPlayerFinder>()->found, car.name);

        // The copy is on its own: moving the spawner leaves it where it was.
        spawner()->transform().setPosition(pk::Vec3(100.0f));
        // A frame has to pass so that a car still tied to the spawner would have had the chance to
        // follow it.
        frames(1);
        EXPECT_EQ(car.transform().position(), at);
        EXPECT_EQ(car.parent(), nullptr);
    }
}

TEST_F(SpawnerTest, CarNumberWithoutATemplateIsLoggedAndSpawnsNothing) {
    // With Car0 to Car3 present, 4 is one past the end and -1 is below the start.
    for (int selected : {4, -1}) {
        SCOPED_TRACE(selected);
        pk::Log::clear();
        launchLevel(selected);
        EXPECT_TRUE(engine->findAllWithTag("Player").empty());
        EXPECT_TRUE(pk::Log::contains("has no car template for car " + std::to_string(selected)));
        // The level must also keep running with no player in it, the finder's start step included.
        frames(2);
    }
}

TEST_F(SpawnerTest, NoProgressStoreMeansNoCar) {
    engine.reset();
    engine = std::make_unique<pk::Engine>();
    // A template is supplied, so the missing car cannot be blamed on an empty list. Nothing here
    // creates a DataManager.
    scenes::buildSpawner(scenes::Pose{}, {carTemplate(0)});
    EXPECT_TRUE(engine->findAllWithTag("Player").empty());
    EXPECT_TRUE(pk::Log::contains("no DataManager"));
}

// --- traffic density panel ------------------------------------------------------------------

class DensityTest : public ::testing::Test {
protected:
    void SetUp() override {
        pk::Log::clear();
        // A pool of 40 cars with a target of 15, two different numbers so that a label showing the
        // wrong one is caught. Traffic is built before the panel, so it is there when the panel
        // looks for it.
        scenes::buildTraffic(scenes::trafficCarTemplate(), 40, 15,
                             {{pk::Vec3(0, 0, 0), pk::Vec3(100, 0, 0), pk::Vec3(100, 0, 100), pk::Vec3(0, 0, 100)}});
        auto& canvas = pk::create("Canvas");
        panel = scenes::buildTrafficPanel(canvas).get<DensityController>();
        traffic = pk::findComponent<pk::TrafficController>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kFrame);
    }
    const std::string& text(const pk::Ref<pk::Text>& t) { return t->text(); }

    pk::Engine engine;
    // Both pointers refer to objects inside the engine above, so they hold for as long as that
    // engine lives.
    DensityController* panel = nullptr;
    pk::TrafficController* traffic = nullptr;
};

TEST_F(DensityTest, PanelShowsThePoolAndTheTargetFromTheStart) {
    frames(1);
    EXPECT_EQ(text(panel->poolSizeText), "Cars In Pool: 40");
    EXPECT_EQ(panel->densitySlider->minValue(), 0.0f);
    EXPECT_EQ(panel->densitySlider->maxValue(), 40.0f);
    EXPECT_EQ(panel->densitySlider->value(), 15.0f);
    EXPECT_EQ(text(panel->densityText), "Target Density: 15");
    EXPECT_EQ(traffic->targetCount(), 15);
}

TEST_F(DensityTest, SliderSetsAWholeTargetAndShowsItsOwnValue) {
    frames(1);
    // The target drops the fraction while the label keeps it: 12.7 sets 12, where rounding would
    // give 13, and still reads 12.7. At 0.4 the target falls to 0.
    const struct {
        float value;
        int target;
        const char* shown;
    } cases[] = {{12.7f, 12, "Target Density: 12.7"}, {0.4f, 0, "Target Density: 0.4"},
                 {40.0f, 40, "Target Density: 40"}, {1.0f, 1, "Target Density: 1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // No frame runs before the checks, so the target and the label must both change within
        // this call.
        panel->densitySlider->setValue(c.value);
        EXPECT_EQ(traffic->targetCount(), c.target);
        EXPECT_EQ(text(panel->densityText), c.shown);
    }
}

TEST_F(DensityTest, ActiveCountShowsEverySecondAndStandsStillWhenPaused) {
    // 59 frames are about 0.98 s, just short of the first refresh; two more make about 1.02 s,
    // just past it.
    frames(59);
    EXPECT_EQ(text(panel->activeText), "") << "nothing before the first second";
    frames(2);
    EXPECT_EQ(text(panel->activeText), "Cars Active: " + std::to_string(traffic->activeCount()));
    // The line above compares the label with the live count; this one pins the number, so the two
    // cannot agree on a wrong value.
    EXPECT_EQ(text(panel->activeText), "Cars Active: 15");

    panel->densitySlider->setValue(12.7f);
    frames(30);
    EXPECT_EQ(traffic->activeCount(), 12);
    EXPECT_EQ(text(panel->activeText), "Cars Active: 15") << "only once a second";
    // 122 frames in all by now, about 2.03 s, so the second refresh has come. At 91 frames, about
    // 1.52 s, the label still showed the first.
    frames(31);
    EXPECT_EQ(text(panel->activeText), "Cars Active: 12");

    // A new target is set before the pause, so a label that refreshes can be told from one still
    // showing 12.
    panel->densitySlider->setValue(30.0f);
    pk::Time::setTimeScale(0.0);
    // Three seconds' worth of frames, but at time scale 0 they add nothing to the refresh timer.
    frames(180);
    EXPECT_EQ(text(panel->activeText), "Cars Active: 12");
    pk::Time::setTimeScale(1.0);
    frames(61);
    EXPECT_EQ(text(panel->activeText), "Cars Active: 30");
}

TEST(DensityGeneralFormat, WholeValuesWithoutDecimals) {
    // 39.9 has no exact float value, so its text must be shortened to "39.9" and not show the
    // stored digits. Whole values lose the decimal point, negative ones too.
    const struct {
        float value;
        const char* shown;
    } cases[] = {{12.0f, "12"}, {12.7f, "12.7"}, {0.0f, "0"}, {0.25f, "0.25"}, {-3.0f, "-3"}, {39.9f, "39.9"}};
    for (const auto& c : cases) EXPECT_EQ(DensityController::general(c.value), c.shown) << c.value;
}

TEST(DensityWithoutTraffic, PanelLogsAndStaysQuiet) {
    pk::Engine engine;
    pk::Log::clear();
    auto& canvas = pk::create("Canvas");
    auto* panel = scenes::buildTrafficPanel(canvas).get<DensityController>();
    // Two seconds of frames, long enough for the once-a-second refresh to come due with no
    // controller to ask.
    for (int i = 0; i < 120; ++i) engine.frame(kFrame);
    EXPECT_TRUE(pk::Log::contains("no traffic controller"));
    EXPECT_EQ(panel->poolSizeText->text(), "");
    EXPECT_EQ(panel->activeText->text(), "");
}

// --- waypoint path --------------------------------------------------------------------------

TEST(WaypointPathTest, MarkersReplaceTheFirstWaypointsOnly) {
    pk::Engine engine;
    std::vector<pk::PathWaypoint> authored;
    // Waypoint i stands at (i, 9, 0) with 10, 20 up to 50 as its second value. The markers lie at
    // other heights and give 0, so a replaced waypoint cannot pass for an authored one.
    for (int i = 0; i < 5; ++i) authored.push_back({pk::Vec3(float(i), 9.0f, 0.0f), 10.0f * float(i + 1)});
    const std::vector<pk::Vec3> markers = {{0, 0, 0}, {5, 0, 5}, {10, 1, 0}};
    auto& root = scenes::buildWaypointPath(markers, authored);
    auto& path = *root.get<pk::CameraPath>();
    EXPECT_EQ(path.waypoints, authored) << "nothing happens before the start step";
    engine.frame(kFrame);
    ASSERT_EQ(path.waypoints.size(), 5u);
    // A marker replaces the whole waypoint: its position goes in and the authored 10, 20 or 30
    // becomes 0.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(path.waypoints[i], (pk::PathWaypoint{markers[i], 0.0f})) << i;
    EXPECT_EQ(path.waypoints[3], authored[3]);
    EXPECT_EQ(path.waypoints[4], authored[4]);

    // Waypoint1 is the marker for index 1. After it moves to (50, 50, 50) the path must still hold
    // (5, 0, 5).
    root.find("Waypoint1")->transform().setPosition(pk::Vec3(50.0f));
    engine.frame(kFrame);
    EXPECT_EQ(path.waypoints[1].position, markers[1]) << "laid once, at start";
}

TEST(WaypointPathTest, ShortPathKeepsItsLengthAndMissingMarkersAreSkipped) {
    pk::Engine engine;
    pk::Log::clear();
    auto& root = pk::create("Path");
    auto& path = root.add<pk::CameraPath>();
    path.waypoints = {{pk::Vec3(7.0f), 5.0f}, {pk::Vec3(8.0f), 6.0f}};
    auto& laying = root.add<WaypointPath>();
    laying.path = path;
    auto& a = pk::create("A");
    a.transform().setPosition(pk::Vec3(1.0f));
    auto& c = pk::create("C");
    // Three slots for two waypoints. Slot 0 is empty, so waypoint 0 keeps its 7s and its 5; slot 1
    // puts A's position into waypoint 1; slot 2 has no waypoint to replace, so C is logged and the
    // path does not grow.
    laying.tWaypoints = {pk::Ref<pk::SceneObject>(), a, c};
    engine.frame(kFrame);
    ASSERT_EQ(path.waypoints.size(), 2u);
    EXPECT_EQ(path.waypoints[0], (pk::PathWaypoint{pk::Vec3(7.0f), 5.0f})) << "a missing marker leaves it";
    EXPECT_EQ(path.waypoints[1], (pk::PathWaypoint{pk::Vec3(1.0f), 0.0f}));
    EXPECT_TRUE(pk::Log::contains("marker 0 is missing"));
    EXPECT_TRUE(pk::Log::contains("past the end"));
}

TEST(WaypointPathTest, BuilderGrowsAShortAuthoredPathAndCanMoveAFollower) {
    pk::Engine engine;
    auto& rider = pk::create("Rider");
    // The authored list is empty, so all three waypoints have to come from the markers.
    auto& root = scenes::buildWaypointPath({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}}, {}, &rider);
    engine.frame(kFrame);
    EXPECT_EQ(root.get<pk::CameraPath>()->waypoints.size(), 3u);
    for (int i = 0; i < 60; ++i) engine.frame(kFrame);
    // The first leg runs from the origin to z = 10 and the second keeps that z, so a z above 1
    // shows the rider moving, however far along it is.
    EXPECT_GT(rider.transform().position().z, 1.0f) << "the follower travels the laid path";
}

}  // namespace
