/*
 * Plays music, effects and interface sounds through three audio sources on one object, told apart
 * by their order. awake() collects the sources and matches them to the stored volumes, "sVol" for
 * effects and interface and "mVol" for music. The play methods go through source(), so a call for
 * a missing source does nothing. start() then sets the vehicle mixer from the stored "sVol".
 */
#include "core/AudioManager.h"

#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Names.h"
#include "platform/engine/Settings.h"
#include "services/AppOpenAdManager.h"

namespace {
constexpr std::size_t kMusic = 0, kEffects = 1, kInterface = 2;
}

void AudioManager::awake() {
    AppOpenAdManager::Instance().LoadAd();
    Instance = this;
    audios.clear();
    for (pk::AudioSource* s : object().getAll<pk::AudioSource>()) audios.emplace_back(s);
    // This early exit leaves mutes, volumes and stored keys as they were, but the sources found
    // stay in the list and can still play.
    if (audios.size() < 3) {
        pk::Log::error("The sound player \"" + object().path() + "\" has " + std::to_string(audios.size()) +
                       " audio sources; it needs 3 (music, effects, interface)");
        return;
    }
    auto& store = pk::settings();
    audios[kEffects]->mute = !isSoundOn();
    audios[kInterface]->mute = !isSoundOn();
    audios[kMusic]->mute = !isMusicOn();
    if (store.hasKey("sVol")) {
        audios[kEffects]->setVolume(store.getFloat("sVol"));
        audios[kInterface]->setVolume(store.getFloat("sVol"));
    } else {
        // With nothing stored yet, the effects source's own volume becomes the stored one, so
        // later readers such as applyVehicleSoundLevel() find a value.
        store.setFloat("sVol", audios[kEffects]->volume());
    }
    if (store.hasKey("mVol"))
        audios[kMusic]->setVolume(store.getFloat("mVol"));
    else
        store.setFloat("mVol", audios[kMusic]->volume());
}

void AudioManager::start() {
    pk::keep(object());
    applyVehicleSoundLevel();
}

pk::AudioSource* AudioManager::source(std::size_t index) const {
    return index < audios.size() ? audios[index].get() : nullptr;
}

void AudioManager::PlayAudio(const pk::ClipRef& auClip) {
    if (auto* s = source(kEffects)) {
        s->clip = auClip;
        s->play();
    }
}

void AudioManager::PlayUIAudio(const pk::ClipRef& auClip) {
    if (auto* s = source(kInterface)) {
        s->clip = auClip;
        s->play();
    }
}

void AudioManager::PlayAudioOverlay(const pk::ClipRef& auClip) {
    if (auto* s = source(kEffects)) s->playOneShot(auClip);
}

void AudioManager::ButtonClick() {
    if (auto* s = source(kInterface)) s->playOneShot(buttonclick);
}

// The stored float is widened to double before the comparison, so 0.01f (0.0099999998) is off.
bool AudioManager::isSoundOn() const { return static_cast<double>(pk::settings().getFloat("sVol")) >= 0.01; }
bool AudioManager::isMusicOn() const { return static_cast<double>(pk::settings().getFloat("mVol")) >= 0.01; }

// Picks the music by scene name. Comparing the clip first keeps a repeated call from restarting
// music that already suits the scene.
void AudioManager::soundchange() {
    pk::AudioSource* music = source(kMusic);
    if (!music) return;
    const std::string& scene = pk::Engine::current().activeSceneName();
    if (scene != "MainMenu" && music->clip != relaxmusic) {
        music->clip = relaxmusic;
        music->play();
    } else if (pk::contains(scene, "MainMenu") && music->clip != bGMusic) {
        music->clip = bGMusic;
        music->play();
    }
}

// Turns a linear volume into decibels: 1.0 gives 0 dB and 0.1 gives -20 dB. Without a mixer there
// is nothing to set.
void AudioManager::applyVehicleSoundLevel(float volume) {
    if (!Kestrel_Audio) return;
    Kestrel_Audio->setFloat("KestrelVolume", 20.0f * std::log10(volume));
}

void AudioManager::applyVehicleSoundLevel() { applyVehicleSoundLevel(pk::settings().getFloat("sVol")); }

void AudioManager::reflect(pk::Reflector<AudioManager>& r) {
    r.method("ButtonClick", &AudioManager::ButtonClick)
        .method("isSoundOn", &AudioManager::isSoundOn)
        .method("isMusicOn", &AudioManager::isMusicOn)
        .method("soundchange", &AudioManager::soundchange);
}
