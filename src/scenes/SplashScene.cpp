#include "scenes/SplashScene.h"

#include "core/AudioManager.h"
#include "frontend/LocalizationScript.h"
#include "frontend/SplashScreen.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorControllerBuilder.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "scenes/ServiceTemplates.h"

namespace scenes {

namespace {
// The intro: a whoosh as the logo comes in, the chime that arms the tap, and an engine
// start under the "touch to start" line. Event times in seconds of the "Intro" state.
constexpr double kIntroLength = 3.0;
constexpr double kSound0At = 0.25;
constexpr double kSound1At = 1.25;
constexpr double kSound2At = 2.25;

pk::loc::Locale englishLocale() { return {"en", "English"}; }
pk::loc::Locale portugueseLocale() { return {"pt", "Português"}; }

pk::SceneObject& languageButton(pk::SceneObject& panel, const char* name, const char* label,
                                LocalizationScript& script, const char* method) {
    auto& object = pk::create(name, &panel);
    auto& text = object.add<pk::Text>();
    text.setText(label);
    object.add<pk::Button>().onClick.addBinding(pk::Ref<pk::Component>(&script), method);
    return object;
}
}  // namespace

void buildSplash(pk::Scene&) {
    // The sound player the intro asks on every sound; it keeps itself, so the menu that
    // follows finds it and makes none.
    if (!AudioManager::Instance) pk::instantiate(soundManagerTemplate());

    auto& splash = pk::create("Splash");
    auto& source = splash.add<pk::AudioSource>();
    source.loop = false;
    auto& screen = splash.add<SplashScreen>();
    screen.audioClips = {pk::makeClip("IntroWhoosh", 0.8), pk::makeClip("IntroChime", 1.0),
                         pk::makeClip("IntroEngine", 1.6)};

    auto intro = pk::AnimatorControllerBuilder("SplashIntro")
                     .state("Intro", kIntroLength)
                     .event(kSound0At, "playsound", 0)
                     .event(kSound1At, "playsound", 1)
                     .event(kSound2At, "playsound", 2)
                     .state("Waiting", 1.0, true)
                     .defaultState("Intro")
                     .transition("Intro", "Waiting")
                     .exitTime()
                     .build();
    splash.add<pk::Animator>().setController(intro);

    auto& prompt = pk::create("TouchToStart", &splash);
    prompt.add<pk::Text>().setText("Touch to start");
}

pk::SceneObject& buildLocalization(pk::SceneObject& canvas) {
    auto& localization = pk::loc::LocalizationSettings::current();
    localization.setTableFolder(std::string(PARKLINE_DATA_ROOT) + "/texts");
    localization.addLocale(englishLocale());
    localization.addLocale(portugueseLocale());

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

    auto& panel = pk::create("LanguageSelection", &canvas);
    auto& title = pk::create("Title", &panel);
    title.add<pk::Text>().setText("Choose your language / Escolha o seu idioma");
    languageButton(panel, "English", "English", *script, "English");
    languageButton(panel, "Portugese", "Português", *script, "Portugese");
    // The live script still waiting for a first choice takes this panel as its own.
    if (fresh || !script->selectLanguage)
        script->LanguageSelection = panel;
    else
        panel.setActive(false);
    return *holder;
}

}  // namespace scenes
