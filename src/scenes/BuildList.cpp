#include "scenes/BuildList.h"

#include <string>

#include "core/AudioManager.h"
#include "core/DataManager.h"
#include "platform/engine/Engine.h"
#include "scenes/LevelAssembly.h"
#include "scenes/MainMenuScene.h"
#include "scenes/ServiceTemplates.h"
#include "scenes/SplashScene.h"
#include "services/AdsManager.h"

namespace scenes {

namespace {

// Levels with a course of their own; the rest hold the standard level rig on a flat ground
// until their courses are authored.
std::string levelFile(int buildIndex) {
    switch (buildIndex) {
        case 1: return "level1.json";
        case 2: return "level2.json";
        case 3: return "level3.json";
        case 17: return "level17.json";
        case kMainLevels + 2: return "practice1.json";
        default: return "flat.json";
    }
}
}  // namespace

void registerBuildList(pk::Engine& engine) {
    engine.addScene("Splash", scenes::buildSplash);
    for (int n = 1; n <= kMainLevels; ++n) engine.addScene("Level" + std::to_string(n), levelScene(levelFile(n)));
    engine.addScene("LevelsEnd", levelScene(levelFile(kMainLevels + 1)));
    for (int p = 1; p <= kPracticeLevels; ++p)
        engine.addScene("Practice" + std::to_string(p), levelScene(levelFile(kMainLevels + 1 + p)));
    engine.addScene("MainMenu", scenes::buildMainMenu);
    for (int i = 45; i <= 47; ++i) engine.addScene("Spare" + std::to_string(i), levelScene(levelFile(i)));
    engine.addScene("Mycity", levelScene(levelFile(48)));
}

void makeLongLivedServices() {
    // The menu controller's own order; a singleton whose object is gone counts as missing.
    // Kept at once: made before a start scene loads, they must outlive that first switch.
    if (!AdsManager::Instance) pk::keep(pk::instantiate(adsManagerTemplate()));
    if (!DataManager::Instance) pk::keep(pk::instantiate(dataManagerTemplate()));
    if (!AudioManager::Instance) pk::keep(pk::instantiate(soundManagerTemplate()));
}

}  // namespace scenes
