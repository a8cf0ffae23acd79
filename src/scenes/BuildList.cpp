#include "scenes/BuildList.h"

#include <string>

#include "core/AudioManager.h"
#include "core/DataManager.h"
#include "frontend/UIController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "scenes/ServiceTemplates.h"
#include "services/AdsManager.h"
#include "services/BeaconImplementation.h"

namespace scenes {

namespace {
constexpr int kMainLevels = 30;
constexpr int kPracticeLevels = 12;

void buildSplash(pk::Scene&) { pk::create("Splash"); }

void buildMainMenu(pk::Scene&) {
    pk::create("Beacon").add<BeaconImplementation>();
    auto& canvas = pk::create("Canvas");
    auto& exitPanel = pk::create("ExitPannel", &canvas);
    auto& menu = pk::create("UIController").add<UIController>();
    menu.adsManager = adsManagerTemplate();
    menu.dataManager = dataManagerTemplate();
    menu.SoundManager = soundManagerTemplate();
    menu.exitPannel = exitPanel;
}

// A scene whose content has not been authored yet: an empty ground, logged so it is noticed.
std::function<void(pk::Scene&)> placeholder(std::string name) {
    return [name](pk::Scene&) {
        pk::Log::info("Scene \"" + name + "\" has no content yet");
        pk::create("Ground").isStatic = true;
    };
}
}  // namespace

void registerBuildList(pk::Engine& engine) {
    engine.addScene("Splash", buildSplash);
    for (int n = 1; n <= kMainLevels; ++n) engine.addScene("Level" + std::to_string(n), placeholder("Level" + std::to_string(n)));
    engine.addScene("LevelsEnd", placeholder("LevelsEnd"));
    for (int p = 1; p <= kPracticeLevels; ++p)
        engine.addScene("Practice" + std::to_string(p), placeholder("Practice" + std::to_string(p)));
    engine.addScene("MainMenu", buildMainMenu);
    for (int i = 45; i <= 47; ++i) engine.addScene("Spare" + std::to_string(i), placeholder("Spare" + std::to_string(i)));
    engine.addScene("Mycity", placeholder("Mycity"));
}

void makeLongLivedServices() {
    // The menu controller's own order; a singleton whose object is gone counts as missing.
    if (!AdsManager::Instance) pk::instantiate(adsManagerTemplate());
    if (!DataManager::Instance) pk::instantiate(dataManagerTemplate());
    if (!AudioManager::Instance) pk::instantiate(soundManagerTemplate());
}

}  // namespace scenes
