#include "frontend/LocalizationScript.h"

#include "platform/engine/Log.h"
#include "platform/engine/Names.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Time.h"

void LocalizationScript::start() {
    pk::keep(object());
    Instance = this;
    settings = &pk::loc::LocalizationSettings::current();
    settings->initialize();
    pk::Time::setTimeScale(0.0);
}

void LocalizationScript::update() {
    if (selectLanguage) return;
    if (!settings || !settings->isInitialized() || !pk::settings().hasKey("Language")) return;
    const std::string language = pk::settings().getString("Language");
    if (pk::contains(language, "pt"))
        Portugese();
    else if (pk::contains(language, "en"))
        English();
}

void LocalizationScript::Portugese() { select(portugese, "pt"); }

void LocalizationScript::English() { select(english, "en"); }

void LocalizationScript::select(const pk::loc::Locale& locale, const char* code) {
    // The panel's buttons can be pressed before this object's start step has run.
    if (!settings) settings = &pk::loc::LocalizationSettings::current();
    settings->setSelectedLocale(locale);
    pk::settings().setString("Language", code);
    LanguageSelected();
}

void LocalizationScript::LanguageSelected() {
    pk::Time::setTimeScale(1.0);
    selectLanguage = true;
    // The panel lives in the scene the script was first loaded with; once that scene is gone
    // there is nothing to hide.
    if (LanguageSelection) LanguageSelection->setActive(false);
}

void LocalizationScript::reflect(pk::Reflector<LocalizationScript>& r) {
    r.field("selectLanguage", &LocalizationScript::selectLanguage)
        .field("LanguageSelection", &LocalizationScript::LanguageSelection)
        .method("Portugese", &LocalizationScript::Portugese)
        .method("English", &LocalizationScript::English);
}
