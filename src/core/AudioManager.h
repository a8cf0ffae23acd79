#pragma once
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"

// The sound player: the game's three audio sources (0 music, 1 sound effects, 2 interface),
// its clips, the stored volumes and the level of the vehicle-sound mixer.
class AudioManager : public pk::Component {
    PK_COMPONENT(AudioManager)
public:
    static inline pk::Ref<AudioManager> Instance;

    std::vector<pk::Ref<pk::AudioSource>> audios;

    pk::ClipRef Win;
    pk::ClipRef StealBarrierHit;
    pk::ClipRef timeUp;
    pk::ClipRef gameOver;
    pk::ClipRef buttonclick;
    pk::ClipRef relaxmusic;
    pk::ClipRef bGMusic;
    pk::ClipRef BuyButtonSound;
    pk::ClipRef backButtonSound;
    pk::ClipRef cargo;

    std::shared_ptr<pk::AudioMixer> Kestrel_Audio;

    void awake() override;
    void start() override;

    void PlayAudio(const pk::ClipRef& auClip);
    void PlayUIAudio(const pk::ClipRef& auClip);
    void ButtonClick();
    // `auClip` once on the sound-effects source as an overlay: whatever it plays goes on.
    void PlayAudioOverlay(const pk::ClipRef& auClip);
    bool isSoundOn() const;
    bool isMusicOn() const;
    void soundchange();

    // The vehicle-sound level rule: "KestrelVolume" = 20 * log10(volume) decibels.
    void applyVehicleSoundLevel(float volume);
    void applyVehicleSoundLevel();  // with the stored "sVol"

    static constexpr float kSilentDecibels = -80.0f;
    static void reflect(pk::Reflector<AudioManager>& r);

private:
    pk::AudioSource* source(std::size_t index) const;
};
