#pragma once

namespace pk {
class Scene;
class SceneObject;
}  // namespace pk

namespace scenes {

// The splash scene (build index 0, data/screens/Splash.json): the intro object with its SplashScreen, audio source,
// clips and intro animation, and a sound player when none is live yet (it is kept, so the
// menu finds it and makes none of its own).
void buildSplash(pk::Scene& scene);

// The language script (a root object, kept across scene changes once it starts) and its
// first-launch panel "LanguageSelection" (data/screens/LanguageSelection.json) under `canvas`, with its "English" and "Portugese"
// buttons. Configures the localisation package's locales and tables. When a language script
// is already live (kept from an earlier load of the scene), no second one is made: the panel
// is bound to the live one, and built hidden once that one has applied a language. Returns
// the script's object.
pk::SceneObject& buildLocalization(pk::SceneObject& canvas);

// Configures the localisation package (its two locales and their tables), begins its start-up
// and chooses the stored "Language" when there is one, so every scene's texts read in the
// player's language from the splash on; the first launch stays on the first locale until
// the language panel is answered. Safe to call again.
void prepareLocalization();

}  // namespace scenes
