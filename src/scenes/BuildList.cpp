#include "scenes/BuildList.h"

#include <functional>
#include <string>
#include <utility>

#include "core/AudioManager.h"
#include "core/DataManager.h"
#include "core/PlayerAids.h"
#include "level/StarRuleBook.h"
#include "platform/ads/AdNetwork.h"
#include "platform/engine/Appearance.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ScreenBuilder.h"
#include "platform/ui/UiTheme.h"
#include "scenes/LevelAssembly.h"
#include "scenes/Looks.h"
#include "scenes/MainMenuScene.h"
#include "scenes/ScreenFiles.h"
#include "scenes/ServiceTemplates.h"
#include "scenes/SplashScene.h"
#include "services/AdsManager.h"

namespace scenes {

// Main levels are levelN.json, the scene after them levels-end.json, practice levels
// practiceP.json, the city city.json; the spare scenes keep the flat placeholder.
std::string levelFileOf(int buildIndex) {
    if (buildIndex >= 1 && buildIndex <= kMainLevels) return "level" + std::to_string(buildIndex) + ".json";
    if (buildIndex == kMainLevels + 1) return "levels-end.json";
    if (buildIndex > kMainLevels + 1 && buildIndex <= kMainLevels + 1 + kPracticeLevels)
        return "practice" + std::to_string(buildIndex - kMainLevels - 1) + ".json";
    if (buildIndex == kCityIndex) return "city.json";
    return "flat.json";
}

namespace {
// Every scene is built in the look the player's high-contrast switch asks for as it loads.
std::function<void(pk::Scene&)> inLook(std::function<void(pk::Scene&)> build) {
    return [build = std::move(build)](pk::Scene& scene) {
        pk::Appearance::setHighContrast(PlayerAids::isOn(PlayerAids::Aid::HighContrast));
        build(scene);
    };
}
}  // namespace

void registerBuildList(pk::Engine& engine) {
    // The UI's look, plain and high contrast; the painter picks one each frame.
    pk::UiTheme::Parse themes = pk::UiTheme::load(std::string(PARKLINE_DATA_ROOT) + "/ui/Theme.json");
    pk::UiTheme::install(std::move(themes.plain), std::move(themes.highContrast));
    // Adverts cover whichever scene is on, so their look is given once for all of them.
    pk::ads::AdNetwork::setOverlayLook(pk::ScreenBuilder::templateOf(screenPath("AdOverlay")));
    engine.addScene("Splash", inLook(scenes::buildSplash));
    for (int n = 1; n <= kMainLevels; ++n) engine.addScene("Level" + std::to_string(n), inLook(levelScene(levelFileOf(n))));
    engine.addScene("LevelsEnd", inLook(levelScene(levelFileOf(kMainLevels + 1))));
    for (int p = 1; p <= kPracticeLevels; ++p)
        engine.addScene("Practice" + std::to_string(p), inLook(levelScene(levelFileOf(kMainLevels + 1 + p))));
    engine.addScene("MainMenu", inLook(scenes::buildMainMenu));
    for (int i = 45; i <= 47; ++i) engine.addScene("Spare" + std::to_string(i), inLook(levelScene(levelFileOf(i))));
    engine.addScene("Mycity", inLook(levelScene(levelFileOf(kCityIndex))));
    // The loading panel names a level's stars before the level is built; the city earns none.
    StarRuleBook::setSource([](int buildIndex) -> std::vector<StarRule> {
        if (buildIndex < 1 || buildIndex > kMainLevels + 1 + kPracticeLevels) return {};
        const LevelParse parsed = loadLevelFile(levelFileOf(buildIndex));
        if (!parsed.level) return {};
        return parsed.level->parking.stars.empty() ? StarRuleBook::defaults() : parsed.level->parking.stars;
    });
}

void makeLongLivedServices() {
    // The menu controller's own order; a singleton whose object is gone counts as missing.
    // Kept at once: made before a start scene loads, they must outlive that first switch.
    if (!AdsManager::Instance) pk::keep(pk::instantiate(adsManagerTemplate()));
    if (!DataManager::Instance) pk::keep(pk::instantiate(dataManagerTemplate()));
    if (!AudioManager::Instance) pk::keep(pk::instantiate(soundManagerTemplate()));
    // The menu's language script is not made on this road: the level's texts still read in
    // the stored language.
    prepareLocalization();
}

}  // namespace scenes
