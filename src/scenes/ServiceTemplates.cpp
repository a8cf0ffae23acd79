#include "scenes/ServiceTemplates.h"

#include "core/AudioManager.h"
#include "core/DataManager.h"
#include "garage/CarTable.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/SceneObject.h"
#include "scenes/BuildList.h"
#include "services/AdsManager.h"
#include "sounds/GameSounds.h"

namespace scenes {

namespace {
// Volumes the sound player's sources are authored with; the first run stores them.
constexpr float kEffectsVolume = 1.0f;
constexpr float kMusicVolume = 0.6f;
}  // namespace

pk::Template adsManagerTemplate() {
    return {"AdsManager", [](pk::SceneObject& root) {
                auto& ads = root.add<AdsManager>();
                // Three ids per full-screen format: a failed load moves on to the next one.
                ads.AndroidInterstitialAdsIds = {"ca-app-pub-0000000000000000/1000000001",
                                                 "ca-app-pub-0000000000000000/1000000002",
                                                 "ca-app-pub-0000000000000000/1000000003"};
                ads.AndroidRewardAdsIds = {"ca-app-pub-0000000000000000/2000000001",
                                           "ca-app-pub-0000000000000000/2000000002",
                                           "ca-app-pub-0000000000000000/2000000003"};
                ads.AndroidNativeAdsIds = {"ca-app-pub-0000000000000000/3000000001"};
            }};
}

pk::Template dataManagerTemplate() {
    return {"DataManager", [](pk::SceneObject& root) {
                auto& d = root.add<DataManager>();
                d.Maximumlevels = kMainLevels;
                d.TotalpracticeLevels = kPracticeLevels;
                d.totalCars = CarTable::game().count();
            }};
}

pk::Template soundManagerTemplate() {
    return {"SoundManager", [](pk::SceneObject& root) {
                auto& music = root.add<pk::AudioSource>();
                music.loop = true;
                music.setVolume(kMusicVolume);
                music.pausesWithGame = false;  // the frozen language picker keeps its music
                auto& effects = root.add<pk::AudioSource>();
                effects.setVolume(kEffectsVolume);
                auto& ui = root.add<pk::AudioSource>();
                ui.setVolume(kEffectsVolume);
                ui.pausesWithGame = false;  // and its buttons still click

                auto mixer = std::make_shared<pk::AudioMixer>("Kestrel_Audio");
                // The vehicle sounds play through it (the car rig routes them); the music does not,
                // or a finished level's -80 dB would silence the tune.
                mixer->expose("KestrelVolume", 0.0f);

                auto& a = root.add<AudioManager>();
                a.Win = sounds::gameClip("Win");
                a.StealBarrierHit = sounds::gameClip("StealBarrierHit");
                a.timeUp = sounds::gameClip("timeUp");
                a.gameOver = sounds::gameClip("gameOver");
                a.buttonclick = sounds::gameClip("buttonclick");
                a.relaxmusic = sounds::gameClip("relaxmusic");
                a.bGMusic = sounds::gameClip("bGMusic");
                a.BuyButtonSound = sounds::gameClip("BuyButtonSound");
                a.backButtonSound = sounds::gameClip("backButtonSound");
                a.cargo = sounds::gameClip("cargo");
                a.Kestrel_Audio = mixer;
            }};
}

}  // namespace scenes
