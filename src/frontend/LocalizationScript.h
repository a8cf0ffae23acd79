#pragma once
#include "platform/engine/Engine.h"
#include "platform/localization/Locale.h"
#include "platform/localization/LocalizationSettings.h"

// Applies the stored language when the game starts, and on the first launch holds the game
// paused behind the language panel until the player picks one. Survives scene changes; the
// menu's language dropdown reads its two locales.
class LocalizationScript : public pk::Component {
    PK_COMPONENT(LocalizationScript)
public:
    static inline pk::Ref<LocalizationScript> Instance;

    pk::loc::Locale portugese;
    pk::loc::Locale english;
    pk::loc::LocalizationSettings* settings = nullptr;  // the engine's, fetched at start
    bool selectLanguage = false;
    pk::Ref<pk::SceneObject> LanguageSelection;

    void start() override;
    void update() override;

    void Portugese();
    void English();

    static void reflect(pk::Reflector<LocalizationScript>& r);

private:
    void LanguageSelected();
    void select(const pk::loc::Locale& locale, const char* code);
};
