/*
 * Prepares the player's stored progress at launch and copies the stored keys into public fields
 * that other code reads. awake() runs create() as one batch, which applies the three launch
 * switches, writes first-run values when they are absent and then fills the fields through
 * updateVariables(). The store holds the lasting copy, so code that writes a key must call
 * updateVariables() before the matching field shows it. The remaining methods return to the menu
 * after a car unlock and log analytics events.
 */
#include "core/DataManager.h"

#include "frontend/UIController.h"
#include "platform/analytics/Analytics.h"
#include "platform/engine/Application.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"

namespace {
std::string nowStamp() { return pk::toStampText(pk::Clock::now()); }
}  // namespace

void DataManager::awake() {
    auto& store = pk::settings();
    // Everything written here is one commit: a kill during the first launch leaves either no
    // first-run values (the next launch is a first run again) or all of them.
    store.batch([&] { create(store); });
}

void DataManager::create(pk::StoredSettings& store) {
    // Written only when absent, so a later launch keeps the stamps already stored.
    if (!store.hasKey("sysString")) {
        store.setString("sysString", nowStamp());
        store.setString("sysStringHourly", nowStamp());
    }
    levelnumber = 0;
    // Turns the number of practice levels into the build index of the last one: 30 + 12 + 1 = 43,
    // from which practiceLevelCount() gets 12 back. It must run once per object, since a second
    // pass would add to 43 again.
    TotalpracticeLevels = Maximumlevels + TotalpracticeLevels + 1;
    Instance = this;
    pk::Application::setSleepTimeout(pk::Application::kNeverSleep);
    if (unloackAllLevels) store.setInt("HL", Maximumlevels);
    // Wiping the store removes "HC" as well, so the check below treats this launch as a first run
    // and writes the defaults.
    if (PlayNewGame) store.deleteAll();
    if (unlockAllCars) store.setInt("UnlC", 4);
    pk::keep(object());
    // "HC" marks a completed first run; the time stamps cannot, because they are already written
    // above.
    if (!store.hasKey("HC")) setInitialData();
    updateVariables();
    // Has to follow updateVariables(), which loads selectedcar from the store.
    selectedCarInShowroom = selectedcar;
}

void DataManager::setInitialData() {
    // Without a menu controller (a level started on its own) there is no guide to switch on;
    // the first-run values must still be written.
    if (UIController::Instance)
        UIController::Instance->onboarding = true;
    else
        pk::Log::info("First run without a main menu: the first-run guide is not switched on");
    auto& store = pk::settings();
    // One commit, also when called on its own: a half-written first run is no first run at all.
    store.batch([&] {
        store.setString("sysString", nowStamp());
        store.setString("sysStringHourly", nowStamp());
        store.setString("BSC", "SC");
        store.setString("HC", "RHS");
        // 0 matches the "SC" and "RHS" written just above, the same pairing the header's side
        // switch stores.
        store.setInt("HanTog", 0);
        store.setInt("PL", 1);
        store.setInt("HL", 1);
        store.setInt("TL", 1);
        store.setInt("Coins", kFirstRunCoins);
        store.setInt("SC", 0);
        store.setInt("Mode", 0);
        store.setInt("UnlC", 1);
        store.setInt("Sound", 1);
        store.setInt("Music", 1);
    });
}

// Copies in one direction only, from store to fields: a value changed in a field but not stored,
// such as coinsCount, is overwritten here.
void DataManager::updateVariables() {
    auto& store = pk::settings();
    sound = store.getInt("Sound");
    music = store.getInt("Music");
    HanTog = store.getInt("HanTog");
    BSControls = store.getString("BSC");
    handelingControls = store.getString("HC");
    practiceLevels = store.getInt("PL");
    hieghestUnlockedLevel = store.getInt("HL");
    timedLevel = store.getInt("TL");
    coinsCount = store.getInt("Coins");
    selectedcar = store.getInt("SC");
    mode = store.getInt("Mode");
    unlockedcars = store.getInt("UnlC");
}

// Neither value is stored; they reach the menu because this object is kept across the scene
// change.
void DataManager::NewCarUnlocked() {
    levelnumber = 0;
    BackForCarBuy = true;
    pk::Engine::current().loadScene("MainMenu");
}

// The caller picks the event name; the back button, for example, sends "BackButton" as the content
// of a level-end event.
void DataManager::SendAnalyticsReport(const std::string& text_1, int Num, const std::string& eventName) {
    namespace a = pk::analytics;
    a::Service::instance().logEvent(eventName, {a::Parameter{a::kParameterContent, text_1},
                                                a::Parameter{a::kParameterLevel, static_cast<std::int64_t>(Num)}});
}

// The compiler does not check these texts against the members, so renaming a member leaves its
// text unchanged.
void DataManager::reflect(pk::Reflector<DataManager>& r) {
    r.field("handelingControls", &DataManager::handelingControls)
        .field("BSControls", &DataManager::BSControls)
        .field("HanTog", &DataManager::HanTog)
        .field("hieghestUnlockedLevel", &DataManager::hieghestUnlockedLevel)
        .field("coinsCount", &DataManager::coinsCount)
        .field("mode", &DataManager::mode)
        .field("unlockedcars", &DataManager::unlockedcars)
        .field("practiceLevels", &DataManager::practiceLevels)
        .field("Maximumlevels", &DataManager::Maximumlevels)
        .field("selectedcar", &DataManager::selectedcar)
        .field("timedLevel", &DataManager::timedLevel)
        .field("sound", &DataManager::sound)
        .field("music", &DataManager::music)
        .field("unloackAllLevels", &DataManager::unloackAllLevels)
        .field("PlayNewGame", &DataManager::PlayNewGame)
        .field("unlockAllCars", &DataManager::unlockAllCars)
        .field("selectedCarInShowroom", &DataManager::selectedCarInShowroom)
        .field("totalCars", &DataManager::totalCars)
        .field("BackForCarBuy", &DataManager::BackForCarBuy)
        .field("practice", &DataManager::practice)
        .field("city", &DataManager::city)
        .field("TotalpracticeLevels", &DataManager::TotalpracticeLevels)
        .field("levelnumber", &DataManager::levelnumber)
        .method("setInitialData", &DataManager::setInitialData)
        .method("updateVariables", &DataManager::updateVariables)
        .method("NewCarUnlocked", &DataManager::NewCarUnlocked);
}
