// How well a park is measured and rewarded: the car's pose at the win in the bay's frame,
// the score and stars it earns, and the figures in the player's words.
#include <cmath>

#include <sqlite3.h>

#include "GameFixture.h"
#include "level/CarController.h"
#include "level/ParkBest.h"
#include "level/ParkResult.h"
#include "frontend/LoadingScreen.h"
#include "level/ParkScore.h"
#include "level/UiManager.h"
#include "scenes/ScreenFiles.h"
#include "platform/engine/Input.h"
#include "platform/engine/ScreenBuilder.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/physics/RigidBody.h"

namespace {

constexpr float kRad = 3.14159265f / 180.0f;

class ParkScoreTest : public GameFixture {
protected:
    // Puts the car down in level 1's bay, `across` metres right of its centre, and waits for
    // the win.
    void parkInLevelOne(float across) {
        launch(1);
        frames(2);
        pk::SceneObject& car = CarController::Instance->object();
        car.transform().setPosition(pk::Vec3(across, 0.6f, 66.0f));
        car.transform().setRotation(pk::identityRotation());
        for (int i = 0; i < 300 && !ParkScore::Instance->measured; ++i) frames(1);
        ASSERT_TRUE(ParkScore::Instance->measured);
    }
};

// A car put down in the bay, still: the win measures it where it settled.
struct PoseCase {
    const char* what;
    int level;
    pk::Vec3 bayCentre;  // the level file's parking position
    float bayYaw;        // its rotation about y; every bay here opens at its -z end
    float across, deep;  // metres from the bay's centre, right and inwards
    float turn;          // degrees to the right of facing into the bay
    float facing;        // 0: nose in; 180: turned round
};

TEST_F(ParkScoreTest, TheWinMeasuresTheCarInTheBaysFrame) {
    const PoseCase cases[] = {
        {"centred", 1, {0, 0, 66}, 0, 0.0f, 0.0f, 0, 0},
        {"50 cm left", 1, {0, 0, 66}, 0, -0.5f, 0.0f, 0, 0},
        {"30 cm long", 1, {0, 0, 66}, 0, 0.0f, 0.3f, 0, 0},
        {"10 degrees turned", 1, {0, 0, 66}, 0, 0.0f, 0.0f, 10, 0},
        {"turned round, no heading rule", 14, {16, 0, 50}, 90, 0.2f, -0.1f, -5, 180},
        {"heading rule, 50 cm left", 18, {-6, 0, 30}, -90, -0.5f, 0.0f, 0, 0},
        {"heading rule, 10 degrees turned", 18, {-6, 0, 30}, -90, 0.0f, 0.2f, 10, 0},
    };
    for (const PoseCase& c : cases) {
        SCOPED_TRACE(c.what);
        launch(c.level);
        frames(2);
        ASSERT_TRUE(CarController::Instance && ParkScore::Instance);
        pk::SceneObject& car = CarController::Instance->object();
        const float into = c.bayYaw * kRad;
        const pk::Vec3 inward(std::sin(into), 0, std::cos(into)), right(std::cos(into), 0, -std::sin(into));
        car.transform().setPosition(c.bayCentre + right * c.across + inward * c.deep + pk::Vec3(0, 0.6f, 0));
        car.transform().setRotation(pk::fromEulerDegrees(pk::Vec3(0, c.bayYaw + c.turn + c.facing, 0)));
        if (auto* body = car.get<pk::RigidBody>()) body->setVelocity(pk::Vec3(0));
        for (int i = 0; i < 300 && !ParkScore::Instance->measured; ++i) frames(1);
        ASSERT_TRUE(ParkScore::Instance->measured) << "the car did not win where it was put";
        ASSERT_TRUE(UiManager::Instance->gameOver);

        // Expected from the pose the car settled at, worked out here along the bay's axes.
        const pk::Vec3 d = car.transform().position() - c.bayCentre;
        const pk::Vec3 f = car.transform().rotation() * pk::Vec3(0, 0, 1);
        float heading = std::atan2(f.x, f.z) / kRad - c.bayYaw - c.facing;
        heading = std::remainder(heading, 360.0f);
        const ParkScore& s = *ParkScore::Instance;
        EXPECT_NEAR(s.lateralCm, 100.0f * (d.x * right.x + d.z * right.z), 1.0f);
        EXPECT_NEAR(s.longitudinalCm, 100.0f * (d.x * inward.x + d.z * inward.z), 1.0f);
        EXPECT_NEAR(s.headingDeg, heading, 0.5f);
        // And near what was asked: the suspension settles by centimetres, not decimetres.
        EXPECT_NEAR(s.lateralCm, 100.0f * c.across, 8.0f);
        EXPECT_NEAR(s.longitudinalCm, 100.0f * c.deep, 8.0f);
        EXPECT_NEAR(s.headingDeg, c.turn, 1.5f);
        EXPECT_LT(s.speedKmh, 1.0f);
        EXPECT_EQ(s.contacts, 0);
        EXPECT_GE(s.stars, 1);
    }
}

TEST_F(ParkScoreTest, TheBestParkIsKeptAcrossRelaunchesAndOnlyABetterOneReplacesIt) {
    parkInLevelOne(0.4f);
    const int first = ParkScore::Instance->score;
    ASSERT_TRUE(ParkBest::of(1));
    EXPECT_EQ(ParkBest::of(1)->score, first);

    relaunchWithReopenedStore(1);
    ASSERT_TRUE(ParkBest::of(1)) << "the best park is gone after a relaunch";
    EXPECT_EQ(ParkBest::of(1)->score, first);

    parkInLevelOne(0.8f);  // worse: the stored one stays
    EXPECT_LT(ParkScore::Instance->score, first);
    EXPECT_EQ(ParkBest::of(1)->score, first);
    parkInLevelOne(0.0f);  // better: replaces it
    EXPECT_GT(ParkScore::Instance->score, first);
    relaunchWithReopenedStore(1);
    EXPECT_GT(ParkBest::of(1)->score, first);
}

// A damaged best is logged and ignored, and the next park writes a good one in its place; a
// file whose records table is not ours keeps its settings.
TEST_F(ParkScoreTest, ADamagedBestIsIgnoredAndNoProgressIsLost) {
    store->setRecord(ParkBest::kRecordKind, 1, "{\"score\":140}");
    relaunchWithReopenedStore(1);
    EXPECT_FALSE(ParkBest::of(1));
    EXPECT_TRUE(pk::Log::contains("The best park stored for level 1 is damaged; ignoring it"));
    parkInLevelOne(0.1f);
    ASSERT_TRUE(ParkBest::of(1));
    EXPECT_EQ(ParkBest::of(1)->score, ParkScore::Instance->score);

    // Another layout under the records' name: the settings still load, the records last for
    // the session only.
    const int unlocked = store->getInt("HL");
    ASSERT_GE(unlocked, 2) << "the win unlocked level 2";
    engine.reset();
    pk::StoredSettings::setCurrent(nullptr);
    store.reset();
    const std::string file = (folder.path() / "settings.db").string();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE records; CREATE TABLE records(x, y)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    pk::Log::clear();
    openStore();
    EXPECT_EQ(store->getInt("HL"), unlocked);
    EXPECT_TRUE(pk::Log::contains("the game's records cannot be used"));
    EXPECT_EQ(store->movedAsidePath(), "");
    launch(1);
    parkInLevelOne(0.0f);
    EXPECT_TRUE(ParkBest::of(1)) << "kept for the session";
}

// The win screen says the park in words and fills its stars in one by one, after the screen's
// own parts, which keep their order.
TEST_F(ParkScoreTest, TheWinScreenSaysTheParkAndFillsItsStarsOneByOne) {
    parkInLevelOne(0.0f);
    const ParkScore& s = *ParkScore::Instance;
    ASSERT_EQ(s.stars, 3) << s.describe();
    frames(1);
    pk::SceneObject& panel = *engine->findPath("Canvas/WinScreen/Panel");
    ASSERT_TRUE(panel.activeInHierarchy());
    EXPECT_EQ(panel.child(panel.childCount() - 1).name, "ParkResult") << "the new part comes last";
    EXPECT_EQ(panel.child(0).name, "Title");
    const ParkResult& result = *panel.find("ParkResult")->get<ParkResult>();
    EXPECT_EQ(panel.find("ParkResult/Summary/Text")->get<pk::Text>()->text(), s.describe());
    EXPECT_EQ(result.shownStars(), 0);
    const auto starShown = [&](int i) {
        return panel.find("ParkResult/Stars/Star" + std::to_string(i))->get<pk::Text>()->color() == result.earnedColor;
    };
    EXPECT_FALSE(starShown(1));
    frames(24);  // 0.4 s
    EXPECT_EQ(result.shownStars(), 1);
    EXPECT_TRUE(starShown(1) && !starShown(2));
    frames(42);  // 1.1 s
    EXPECT_EQ(result.shownStars(), 3);
    EXPECT_TRUE(starShown(3));
}

// Before the run, the loading panel and the header name what three stars ask.
TEST_F(ParkScoreTest, TheThreeStarParkIsNamedBeforeTheRun) {
    launch(17);
    frames(2);
    pk::SceneObject* goal = engine->findPath("Canvas/CanvasHeader/StarsGoal");
    ASSERT_TRUE(goal);
    EXPECT_TRUE(goal->activeSelf());
    EXPECT_EQ(goal->find("Value")->get<pk::Text>()->text(), "\u2605\u2605\u2605 within 30 cm and 5\u00b0, no touch");
    pk::Input::setKey("up", true);  // the run starts
    frames(2);
    pk::Input::setKey("up", false);
    EXPECT_FALSE(goal->activeSelf());

    auto& panel = pk::instantiate(pk::ScreenBuilder::templateOf(scenes::screenPath("LevelLoading")));
    LoadingScreen& loading = *panel.get<LoadingScreen>();
    loading.assignTargets(16);
    EXPECT_TRUE(loading.StarsText->object().activeSelf());
    EXPECT_EQ(loading.StarsText->text(), "\u2605\u2605\u2605 within 20 cm and 3\u00b0, no touch") << "a parallel bay";
    loading.assignTargets(scenes::kCityIndex);
    EXPECT_FALSE(loading.StarsText->object().activeSelf()) << "the city earns no stars";
}

TEST(ParkScoreRules, StarsFollowTheThresholdsInOrder) {
    const std::vector<StarRule> rules{{150, 15, -1}, {55, 7, 1}, {25, 4, 0}};
    struct Case {
        float across, deep, heading;
        int touches, stars;
    } cases[] = {
        {0, 0, 0, 0, 3},      {-25, 25, -4, 0, 3},  {26, 0, 0, 0, 2},    {0, 0, 0, 1, 2},
        {0, -55, 7, 1, 2},    {0, 0, 0, 2, 1},      {0, 56, 0, 0, 1},    {0, 0, -8, 0, 1},
        {150, 0, 15, 40, 1},  {151, 0, 0, 0, 0},    {0, 0, 15.5f, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParkScore::starsFor(rules, c.across, c.deep, c.heading, c.touches), c.stars)
            << c.across << " cm across, " << c.deep << " cm deep, " << c.heading << " deg, " << c.touches << " touches";
    EXPECT_EQ(ParkScore::starsFor({}, 0, 0, 0, 0), 0);
}

TEST(ParkScoreRules, TheScoreFallsAsAnyErrorGrows) {
    EXPECT_EQ(ParkScore::scoreFor(0, 0, 0, 0, 0), 100);
    const int base = ParkScore::scoreFor(10, 10, 2, 1, 0);
    EXPECT_LT(base, 100);
    EXPECT_LT(ParkScore::scoreFor(-20, 10, 2, 1, 0), base);
    EXPECT_LT(ParkScore::scoreFor(10, -30, 2, 1, 0), base);
    EXPECT_LT(ParkScore::scoreFor(10, 10, -5, 1, 0), base);
    EXPECT_LT(ParkScore::scoreFor(10, 10, 2, 4, 0), base);
    EXPECT_LT(ParkScore::scoreFor(10, 10, 2, 1, 1), base);
    EXPECT_EQ(ParkScore::scoreFor(500, 500, 90, 30, 20), 0);
    EXPECT_EQ(ParkScore::scoreFor(NAN, 0, 0, 0, 0), 0);
}

TEST(ParkScoreRules, TheFiguresAreSaidInThePlayersLanguage) {
    pk::Engine engine;
    auto& loc = pk::loc::LocalizationSettings::current();
    loc.setTableFolder(std::string(PARKLINE_DATA_ROOT) + "/texts");
    loc.addLocale(pk::loc::Locale{"en", "English"});
    loc.addLocale(pk::loc::Locale{"pt", "Português"});
    loc.initialize();
    engine.frame(1.0 / 60.0);
    ASSERT_TRUE(loc.isInitialized());

    auto& o = pk::create("Bay");
    auto& s = o.add<ParkScore>();
    s.lateralCm = -12.2f, s.longitudinalCm = -4.4f, s.headingDeg = 2.0f, s.contacts = 0, s.timeUsedS = 18.43f;
    loc.setSelectedLocale(loc.locale("en"));
    EXPECT_EQ(s.describe(), "12 cm left, 4 cm short, 2° off, no touches, 18.4 s");
    EXPECT_EQ(ParkScore::describeRule({20, 3, 0}, 3), "★★★ within 20 cm and 3°, no touch");
    s.lateralCm = 30.0f, s.longitudinalCm = 7.0f, s.headingDeg = -1.0f, s.contacts = 2, s.timeUsedS = 9.0f;
    loc.setSelectedLocale(loc.locale("pt"));
    EXPECT_EQ(s.describe(), "30 cm à direita, 7 cm além, 1° torto, 2 toques, 9,0 s");
}

}  // namespace
