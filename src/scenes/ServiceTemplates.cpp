#include "scenes/ServiceTemplates.h"

#include "core/AudioManager.h"
#include "core/DataManager.h"
#include "garage/CarTable.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/SceneObject.h"
#include "scenes/BuildList.h"
#include "services/AdsManager.h"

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
                a.Win = pk::makeClip("Win", 2.5);
                a.StealBarrierHit = pk::makeClip("StealBarrierHit", 0.6);
                a.timeUp = pk::makeClip("timeUp", 1.5);
                a.gameOver = pk::makeClip("gameOver", 2.0);
                a.buttonclick = pk::makeClip("buttonclick", 0.15);
                a.relaxmusic = pk::makeClip("relaxmusic", 95.0);
                a.bGMusic = pk::makeClip("bGMusic", 80.0);
                a.BuyButtonSound = pk::makeClip("BuyButtonSound", 0.8);
                a.backButtonSound = pk::makeClip("backButtonSound", 0.3);
                a.cargo = pk::makeClip("cargo", 1.2);
                a.Kestrel_Audio = mixer;
            }};
}

}  // namespace scenes
