/*
 * Plays the intro's sounds when asked and leaves for the main menu on a held touch. playsound(1)
 * raises `tap`; from then on update waits for the pointer and requests the menu scene once.
 */
#include "frontend/SplashScreen.h"

#include <string>

#include "core/AudioManager.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

// The time scale is global, so a pause set elsewhere could otherwise still be in force here.
void SplashScreen::awake() { pk::Time::setTimeScale(1.0); }

void SplashScreen::start() { audioSource = object().get<pk::AudioSource>(); }

void SplashScreen::playsound(int i) {
    // The splash scene makes a sound player; should it be gone anyway the intro stays silent
    // rather than losing the tap.
    if (!AudioManager::Instance) {
        pk::Log::error("SplashScreen on \"" + object().path() + "\" finds no sound player; sound " +
                       std::to_string(i) + " is not played");
    } else if (AudioManager::Instance->isSoundOn()) {
        if (i < 0 || static_cast<std::size_t>(i) >= audioClips.size()) {
            pk::Log::error("SplashScreen on \"" + object().path() + "\" has no sound " + std::to_string(i) + " (it has " +
                           std::to_string(audioClips.size()) + ")");
        } else if (!audioSource) {
            pk::Log::error("SplashScreen on \"" + object().path() + "\" has no audio source to play sound " +
                           std::to_string(i) + " on");
        } else {
            audioSource->clip = audioClips[static_cast<std::size_t>(i)];
            audioSource->play();
        }
    }
    // Kept outside the checks above, so a muted, missing or unplayable sound 1 still lets the
    // player go on to the menu.
    if (i == 1) tap = true;
}

void SplashScreen::update() {
    // The pointer can stay down for several frames while the menu loads; leaving_ keeps those
    // frames from requesting it again.
    if (leaving_ || !tap || !pk::Input::pointerHeld()) return;
    leaving_ = true;
    pk::Engine::current().loadScene(kMenuScene);
}

void SplashScreen::reflect(pk::Reflector<SplashScreen>& r) {
    r.field("audioClips", &SplashScreen::audioClips)
        .field("tap", &SplashScreen::tap)
        .field("audioSource", &SplashScreen::audioSource)
        .method("playsound", &SplashScreen::playsound);
}
