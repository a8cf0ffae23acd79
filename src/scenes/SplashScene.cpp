#include "scenes/SplashScene.h"

#include "core/AudioManager.h"
#include "frontend/LocalizationScript.h"
#include "frontend/SplashScreen.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Names.h"
#include "platform/engine/ScreenBuilder.h"
#include "platform/engine/Settings.h"
#include "platform/localization/LocalizationSettings.h"
#include "scenes/ScreenFiles.h"
#include "scenes/ServiceTemplates.h"

namespace scenes {

namespace {
pk::loc::Locale englishLocale() { return {"en", "English"}; }
pk::loc::Locale portugueseLocale() { return {"pt", "Português"}; }
}  // namespace

void prepareLocalization() {
    auto& localization = pk::loc::LocalizationSettings::current();
    localization.setTableFolder(std::string(PARKLINE_DATA_ROOT) + "/texts");
    localization.addLocale(englishLocale());
    localization.addLocale(portugueseLocale());
    localization.initialize();
    if (!pk::settings().hasKey("Language")) return;
    // Read as the language script reads it.
    const std::string stored = pk::settings().getString("Language");
    if (pk::contains(stored, "pt"))
        localization.setSelectedLocale(portugueseLocale());
    else if (pk::contains(stored, "en"))
        localization.setSelectedLocale(englishLocale());
}

void buildSplash(pk::Scene&) {
    pk::BuildScope scope;
    // "Touch to start" in the player's language.
    prepareLocalization();
    // The sound player the intro asks on every sound; it keeps itself, so the menu that
    // follows finds it and makes none.
    if (!AudioManager::Instance) pk::instantiate(soundManagerTemplate());
    pk::ScreenBuilder::build(screenPath("Splash"));
}

pk::SceneObject& buildLocalization(pk::SceneObject& canvas) {
    pk::BuildScope scope;
    prepareLocalization();

    // A script kept from an earlier load of this scene is the one script: no second one is made
    // (it would pause the game again), and once a language is applied the panel is built hidden.
    LocalizationScript* script = LocalizationScript::Instance.get();
    const bool fresh = script == nullptr;
    pk::SceneObject* holder = nullptr;
    if (fresh) {
        holder = &pk::create("LocalizationScript");
        script = &holder->add<LocalizationScript>();
        script->english = englishLocale();
        script->portugese = portugueseLocale();
    } else {
        holder = &script->object();
    }

    // The panel's buttons call the script by its path, kept or fresh.
    pk::SceneObject* panel = pk::ScreenBuilder::build(screenPath("LanguageSelection"), &canvas).top("LanguageSelection");
    // The live script still waiting for a first choice takes this panel as its own.
    if (fresh || !script->selectLanguage)
        script->LanguageSelection = panel;
    else
        pk::setActive(panel, false);
    return *holder;
}

}  // namespace scenes
