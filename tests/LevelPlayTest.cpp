// Whole levels played headless on the real scene list, with real physics deciding.
#include "LevelPlayFixture.h"
#include "level/CarController.h"
#include "level/UiManager.h"
#include "platform/engine/Input.h"
#include "platform/engine/Settings.h"
#include "platform/vehicle/Vehicle.h"

namespace {

// Enters a level through the fixture, then shapes the outcome by setting the throttle, moving the
// car's body or pressing keys while frames are stepped. The driving loops end when the level flow
// reports game over or a frame budget runs out, and the assertions after them tell the two apart.
// A win and a loss both set the same gameOver flag, so the win and lose screens show which one it
// was. The piece table test uses no fixture and sets up its own store, engine and services.
class LevelPlayTest : public LevelPlayFixture {};

TEST_F(LevelPlayTest, ParkingInLevel17WinsUnlocksTheNextLevelAndPays) {
    enterLevel(17);
    // The stored value equals the level being played, so the win has a value to raise, from 17 to
    // 18. The coins are read before the drive because the reward is checked as a difference of 10,
    // whatever the balance was.
    pk::settings().setInt("HL", 17);
    DataManager::Instance->updateVariables();
    const int coins = pk::settings().getInt("Coins");
    // driveTo releases the throttle once the centre passes 39 and then brakes, so the car rolls on
    // a little. A stop between 37 and 43 is accepted.
    driveTo(39.0f);
    EXPECT_NEAR(carZ(), 40.0f, 3.0f) << "the car stands in the parking area";
    for (int i = 0; i < 120 && !UiManager::Instance->gameOver; ++i) frames(1);
    ASSERT_TRUE(UiManager::Instance->gameOver);
    EXPECT_EQ(CarController::Instance->WinCount, 150);
    EXPECT_TRUE(UiManager::Instance->winScreen->activeSelf());
    EXPECT_EQ(pk::settings().getInt("HL"), 18);
    EXPECT_EQ(pk::settings().getInt("Coins"), coins + 10);
    EXPECT_TRUE(pk::Log::contains("Win2"));
}

TEST_F(LevelPlayTest, DrivingOffTheEndOfTheCourseLoses) {
    enterLevel(17);
    for (int i = 0; i < 900 && !UiManager::Instance->gameOver; ++i) {
        car().throttle = 1.0f;
        frames(1);
    }
    ASSERT_TRUE(UiManager::Instance->gameOver);
    EXPECT_FALSE(UiManager::Instance->winScreen->activeSelf());
    frames(100);  // the lose screen comes 1.5 s after the loss
    EXPECT_TRUE(UiManager::Instance->loseScreen->activeSelf());
    EXPECT_EQ(AdsManager::Instance->adDisplayCount, 4);
}

TEST_F(LevelPlayTest, AMalformedLevelFileIsLoggedAndTheGameGoesBackToTheMenu) {
    launch();
    frames(1);
    // enterLevel cannot serve here, because it asserts that the requested scene stays active and
    // has a car. The three frames cover the change to the broken scene and the change back.
    engine->addScene("Broken", scenes::levelScene("missing-level.json"));
    engine->loadScene("Broken");
    frames(3);
    EXPECT_EQ(engine->activeSceneName(), "MainMenu");
    EXPECT_TRUE(pk::Log::contains("missing-level.json: cannot be read; returning to the main menu"));
}

// What each piece is to the car rules: a drivable ramp is floor, only a hump catches the
// underside, water and pits end the level where the car can reach them.
TEST(LevelPieces, EachKindCarriesTheTagTheRulesMean) {
    // Declared before the engine, so the store is destroyed after it.
    pk::StoredSettings memory("");
    pk::StoredSettings::setCurrent(&memory);
    pk::Engine engine;
    scenes::LevelDescription level;
    level.parking = {};
    const std::pair<scenes::Piece::Kind, const char*> kinds[] = {
        {scenes::Piece::Kind::Ground, "Floor"},          {scenes::Piece::Kind::Ramp, "Floor"},
        {scenes::Piece::Kind::Wedge, "Floor"},           {scenes::Piece::Kind::Kerb, "Floor"},
        {scenes::Piece::Kind::Marking, "Floor"},         {scenes::Piece::Kind::Hump, "Incline"},
        {scenes::Piece::Kind::ParkedCar, "Obstacle"},    {scenes::Piece::Kind::Pillar, "Obstacle"},
        {scenes::Piece::Kind::Bollard, "Obstacle"},      {scenes::Piece::Kind::Container, "Container"},
        {scenes::Piece::Kind::Water, "DeathFloor"},      {scenes::Piece::Kind::Pit, "DeathFloor"},
        {scenes::Piece::Kind::Curve, "Floor"},
    };
    for (auto [kind, tag] : kinds) {
        scenes::Piece p;
        p.kind = kind;
        // The list size makes each name unique, as Ground gets suffix 0 and Ramp gets 1. The
        // lookup by path below depends on that, and the push order keeps pieces[i] in step with
        // kinds[i].
        p.name = std::string(scenes::pieceObjectName(kind)) + std::to_string(level.pieces.size());
        level.pieces.push_back(p);
    }
    // The builder holds the level by reference and runs inside loadSceneNow, so the pieces must be
    // in the list before that call.
    engine.addScene("Pieces", [&level](pk::Scene&) { scenes::buildLevel(level); });
    scenes::makeLongLivedServices();
    engine.loadSceneNow(engine.buildIndexOf("Pieces"));
    for (std::size_t i = 0; i < level.pieces.size(); ++i) {
        pk::SceneObject* o = engine.findPath("Course/" + level.pieces[i].name);
        ASSERT_TRUE(o) << level.pieces[i].name;
        EXPECT_EQ(o->tag, kinds[i].second) << level.pieces[i].name;
    }
    pk::StoredSettings::setCurrent(nullptr);
}

TEST_F(LevelPlayTest, LevelTwosWaterUnderTheBridgeLosesAndItsRampsDoNot) {
    enterLevel(2);
    // Over the ramps and the bridge at a careful pace: nothing ends the level.
    for (int i = 0; i < 1200 && carZ() < 64.0f; ++i) {
        // Full release at 14 km/h and 0.7 below it holds a slow pace without the brake.
        car().throttle = car().speedKmh() < 14.0f ? 0.7f : 0.0f;
        frames(1);
    }
    EXPECT_GE(carZ(), 64.0f) << "x " << CarController::Instance->transform().position().x << " y " << CarController::Instance->transform().position().y;
    EXPECT_FALSE(UiManager::Instance->gameOver) << "a drivable ramp is floor";

    // A car that goes into the ditch beside the bridge touches the water, well above the fall
    // line: the death floor ends the level, not the fall.
    enterLevel(2);
    // Fetched after the second enterLevel, since the car of the first run belongs to a scene that
    // has been replaced.
    pk::SceneObject& body = CarController::Instance->object();
    body.transform().setPosition(pk::Vec3(10.0f, 0.5f, 46.0f));
    // Starts far above the car's 0.5, so the first frame's height replaces it.
    float lowest = 100.0f;
    for (int i = 0; i < 180 && !UiManager::Instance->gameOver; ++i) {
        frames(1);
        lowest = std::min(lowest, body.transform().position().y);
    }
    // Read for the failure message alone; it may be null when the wheel touches nothing.
    pk::SceneObject* g = car().wheelGround(0);
    EXPECT_TRUE(UiManager::Instance->gameOver) << "lowest " << lowest << " now " << body.transform().position().y << " on " << (g ? g->name + "/" + g->tag : "none");
    EXPECT_GT(lowest, -5.0f);
}

}  // namespace

namespace {

TEST_F(LevelPlayTest, TheKeyboardDrivesThePlayerCar) {
    enterLevel(17);
    const float startZ = carZ();
    pk::Input::setKey("up", true);
    frames(120);
    // A key stays down across frames until it is released. The speed is checked with no frame in
    // between, so the car has had no time to slow down.
    pk::Input::setKey("up", false);
    EXPECT_GT(carZ(), startZ + 3.0f);
    EXPECT_GT(car().speedKmh(), 5.0f);
    pk::Input::setKey("space", true);
    frames(1);
    EXPECT_TRUE(car().handbrake);
    pk::Input::setKey("space", false);
    frames(1);
    EXPECT_FALSE(car().handbrake);
}

}  // namespace
