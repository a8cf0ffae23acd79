// The progress store: first-run values, the creation order, the cache and the debug switches.
#include <fstream>
#include <iterator>
#include <set>

#include "GameFixture.h"

namespace {

using Json = nlohmann::json;

// The two time stamps and the two volumes are missing here because their values are not compared;
// the key set in the first test still demands that they exist.
const Json kFirstRun = {{"BSC", "SC"}, {"HC", "RHS"}, {"HanTog", 0}, {"PL", 1},     {"HL", 1},    {"TL", 1},
                        {"Coins", 99614720}, {"SC", 0}, {"Mode", 0}, {"UnlC", 1}, {"Sound", 1}, {"Music", 1}};

class DataManagerTest : public GameFixture {};

TEST_F(DataManagerTest, FreshInstallWritesTheFirstRunValuesAndStartsTheGuide) {
    // Has to be set before the launch, which is when the choice of language matters.
    languageChosen = false;
    launch();
    const Json values = store->entries();
    // A missing key makes at() throw, which fails the test at once instead of comparing against a
    // made-up value.
    for (auto& [key, value] : kFirstRun.items()) EXPECT_EQ(values.at(key), value) << key;
    std::set<std::string> keys;
    for (auto& [key, value] : values.items()) keys.insert(key);
    // The whole key set is compared, so a key that is added to the first run without being listed
    // here fails too.
    EXPECT_EQ(keys, (std::set<std::string>{"BSC", "HC", "HanTog", "PL", "HL", "TL", "Coins", "SC", "Mode", "UnlC", "Sound",
                                           "Music", "sysString", "sysStringHourly", "sVol", "mVol"}))
        << "no \"Language\" or \"OnB\" on a fresh install";
    frames(2);
    EXPECT_EQ(pk::Time::timeScale(), 0.0) << "held until a language is picked";
    ASSERT_TRUE(DataManager::Instance);
    EXPECT_EQ(DataManager::Instance->coinsCount, 99614720);
    EXPECT_EQ(DataManager::Instance->hieghestUnlockedLevel, 1);
    EXPECT_EQ(DataManager::Instance->practiceLevels, 1);
    EXPECT_EQ(DataManager::Instance->unlockedcars, 1);
    EXPECT_EQ(DataManager::Instance->handelingControls, "RHS");
    EXPECT_EQ(DataManager::Instance->selectedCarInShowroom, 0);
    EXPECT_TRUE(UIController::Instance->onboarding);
    EXPECT_EQ(pk::Application::sleepTimeout(), pk::Application::kNeverSleep);
}

TEST_F(DataManagerTest, ServicesAreMadeInOrderAndSurviveSceneChanges) {
    launch();
    std::vector<std::string> created;
    for (pk::Component* c : engine->all<pk::Component>(true)) {
        const std::string type = c->typeName();
        if (type == "AdsManager" || type == "DataManager" || type == "AudioManager") created.push_back(type);
    }
    // Creation order and the order in the kept scene differ: AdsManager is made first, but
    // DataManager is the first to move over, so it leads the second list.
    EXPECT_EQ(created, (std::vector<std::string>{"AdsManager", "DataManager", "AudioManager"}));
    frames(1);
    std::vector<std::string> kept;
    for (auto& root : engine->keptScene().roots())
        if (root->name != "LocalizationScript") kept.push_back(root->name);
    EXPECT_EQ(kept, (std::vector<std::string>{"DataManager", "AdsManager", "SoundManager"}))
        << "the progress store keeps itself at creation, the others when they start";
    // The reference turns false if its object is destroyed. Together with the comparison below
    // this shows that the same instance lived through the scene change, not a new one in its
    // place.
    pk::Ref<DataManager> first = DataManager::Instance;
    engine->loadScene(1);
    frames(1);
    EXPECT_TRUE(first);
    EXPECT_EQ(DataManager::Instance, first);
    EXPECT_EQ(DataManager::Instance->TotalpracticeLevels, 43);
    // With 43 practice levels in total this fixes Maximumlevels at 30, since 43 - 30 - 1 = 12. The
    // debug switch for levels unlocks up to the same 30.
    EXPECT_EQ(DataManager::Instance->TotalpracticeLevels - DataManager::Instance->Maximumlevels - 1, 12);
}

TEST_F(DataManagerTest, ASecondLaunchWritesNothingAndReloadsTheCache) {
    launch();
    store->setInt("Coins", 1234);
    store->setInt("HL", 7);
    const Json before = store->entries();
    // Without this step a stamp written again would have the same text as before and the rewrite
    // would go unseen.
    pk::Clock::advance(3 * 86400);
    relaunchWithReopenedStore();
    EXPECT_EQ(store->entries(), before);
    EXPECT_EQ(DataManager::Instance->coinsCount, 1234);
    EXPECT_EQ(DataManager::Instance->hieghestUnlockedLevel, 7);
    EXPECT_FALSE(UIController::Instance->onboarding);
}

TEST_F(DataManagerTest, AStoreThatLostHCIsResetToFirstRunValuesKeepingOtherKeys) {
    launch();
    store->setInt("Coins", 5);
    store->setString("Language", "pt");
    // "HC" is the key whose absence marks a first run. Losing it sends the coins from 5 back to
    // the first-run value, while "Language", which is not among those values, stays.
    store->deleteKey("HC");
    launch();
    EXPECT_EQ(store->getInt("Coins"), 99614720);
    EXPECT_EQ(store->getString("HC"), "RHS");
    EXPECT_EQ(store->getString("Language"), "pt");
}

// The first pair is expected after a run on an empty store, the second pair after another run on
// the store that the first one left.
struct SwitchCase {
    const char* name;
    bool newGame, allLevels, allCars;
    int firstHL, firstUnlC, secondHL, secondUnlC;
};

TEST_F(DataManagerTest, DebugSwitchesTakeEffectInTheirOrder) {
    // On an empty store the first run ends at 1 and 1 whatever the switches say; the unlocks show
    // from the second run on. With all three set, the new game resets the values again and the
    // unlocks leave no trace.
    const SwitchCase cases[] = {
        {"unlock levels", false, true, false, 1, 1, 30, 1},
        {"unlock cars", false, false, true, 1, 1, 1, 4},
        {"new game wins over both", true, true, true, 1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store->deleteAll();
        auto runOnce = [&] {
            // The old engine is released first, because a plain assignment would build the new one
            // while the old one still lives.
            engine.reset();
            engine = std::make_unique<pk::Engine>();
            // The switches are set inside the builder because the store is read straight after
            // instantiate, with no frame in between. Set any later, they would miss the work done
            // at creation.
            pk::Template tmpl{"DataManager", [&](pk::SceneObject& root) {
                                  auto& d = root.add<DataManager>();
                                  d.PlayNewGame = c.newGame;
                                  d.unloackAllLevels = c.allLevels;
                                  d.unlockAllCars = c.allCars;
                              }};
            pk::instantiate(tmpl);
        };
        runOnce();
        EXPECT_EQ(store->getInt("HL"), c.firstHL);
        EXPECT_EQ(store->getInt("UnlC"), c.firstUnlC);
        // An amount that differs from the first-run value, so that the second run shows whether
        // the coins were reset.
        store->setInt("Coins", 10);
        runOnce();
        EXPECT_EQ(store->getInt("HL"), c.secondHL);
        EXPECT_EQ(store->getInt("UnlC"), c.secondUnlC);
        EXPECT_EQ(store->getInt("Coins"), c.newGame ? 99614720 : 10);
    }
}

TEST_F(DataManagerTest, TimeStampsAreNegativeTextThatReadsBackToTheLocalMoment) {
    launch();
    const std::string stamp = store->getString("sysString");
    ASSERT_FALSE(stamp.empty());
    // The minus sign is a normal part of a stamp, so code that reads one must accept it.
    EXPECT_EQ(stamp[0], '-');
    EXPECT_EQ(stamp.find_first_not_of("-0123456789"), std::string::npos);
    auto back = pk::fromStampText(stamp);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->iso(), "2026-12-23T10:00:00");
    EXPECT_EQ(store->getString("sysStringHourly"), stamp);
}

TEST_F(DataManagerTest, AFirstRunWithoutAMenuStillWritesTheFirstRunValues) {
    launch(1);
    // Made by hand here because the game is started in a scene other than the menu.
    scenes::makeLongLivedServices();
    EXPECT_EQ(store->getInt("Coins"), 99614720);
    EXPECT_TRUE(pk::Log::contains("first-run guide is not switched on"));
}

TEST_F(DataManagerTest, NewCarUnlockedReturnsToTheMenuWithItsFlags) {
    launch(5);
    scenes::makeLongLivedServices();
    frames(1);
    DataManager::Instance->practice = true;
    DataManager::Instance->levelnumber = 5;
    pk::Ref<DataManager> same = DataManager::Instance;
    pk::Registry::call(*DataManager::Instance, "NewCarUnlocked");
    // The scene change waits for the next frame, so the old index is still in force right after
    // the call.
    EXPECT_EQ(engine->activeSceneIndex(), 5);
    frames(1);
    EXPECT_EQ(engine->activeSceneName(), "MainMenu");
    EXPECT_EQ(DataManager::Instance, same);
    EXPECT_TRUE(same->BackForCarBuy);
    EXPECT_TRUE(same->practice);
    // The level number is cleared on the way back, from 5 to 0, while the practice flag is kept.
    EXPECT_EQ(same->levelnumber, 0);
}

TEST_F(DataManagerTest, ADestroyedStoreIsMadeAgainByTheNextMenuWithFreshFlags) {
    launch();
    frames(1);
    // The flag lives in the object and not in the store, so a newly made DataManager starts
    // without it.
    DataManager::Instance->city = true;
    pk::destroy(DataManager::Instance->object());
    engine->loadScene("MainMenu");
    frames(2);
    ASSERT_TRUE(DataManager::Instance);
    EXPECT_FALSE(DataManager::Instance->city);
    int stores = 0;
    for (auto& root : engine->keptScene().roots()) stores += root->name == "DataManager";
    EXPECT_EQ(stores, 1);
}

TEST_F(DataManagerTest, AnalyticsReportCarriesContentThenLevelAsInt64) {
    launch();
    // The level goes in as a plain int and has to arrive as a 64-bit integer; std::get throws if
    // the parameter holds another type.
    DataManager::Instance->SendAnalyticsReport("Replay", 17, pk::analytics::kEventLevelStart);
    auto events = pk::analytics::Service::instance().events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "level_start");
    ASSERT_EQ(events[0].parameters.size(), 2u);
    EXPECT_EQ(events[0].parameters[0].name, "content");
    EXPECT_EQ(std::get<std::string>(events[0].parameters[0].value), "Replay");
    EXPECT_EQ(events[0].parameters[1].name, "level");
    EXPECT_EQ(std::get<std::int64_t>(events[0].parameters[1].value), 17);
}

}  // namespace

namespace {

TEST_F(DataManagerTest, ADamagedStoreIsSetAsideAndTheGameStartsFromFirstRunValues) {
    const std::string file = (folder.path() / "settings.db").string();
    const struct {
        const char* name;
        // The length of 28 takes in the closing zero byte of the literal after its 27 characters,
        // so the file holds a zero byte as well.
        std::string bytes;
    } damages[] = {
        {"random", std::string("\x13\x37 not a database at all \xff\xfe", 28)},
        {"truncated", "SQLite format 3"},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.name);
        // The order matters: the engine goes before the store it uses, the current pointer is
        // cleared before its target is destroyed, and the store is closed before its file is
        // removed.
        engine.reset();
        pk::StoredSettings::setCurrent(nullptr);
        store.reset();
        std::filesystem::remove(file);
        {
            // The inner block closes the stream, so the bytes are on disk before the store is
            // opened.
            std::ofstream out(file, std::ios::binary);
            out << d.bytes;
        }
        pk::Log::clear();
        openStore();
        launch();
        EXPECT_TRUE(pk::Log::contains("moved it aside")) << "the player is told in the log";
        EXPECT_EQ(store->getInt("Coins"), 99614720);
        EXPECT_EQ(store->getString("HC"), "RHS");
        ASSERT_FALSE(store->movedAsidePath().empty());
        std::ifstream kept(store->movedAsidePath(), std::ios::binary);
        // The extra parentheses keep the compiler from reading this line as a function
        // declaration.
        std::string keptBytes((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
        EXPECT_EQ(keptBytes, d.bytes) << "the old file is kept as it was";
    }
}

}  // namespace
