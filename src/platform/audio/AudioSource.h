#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"

namespace pk {

// Plays clips on its scene object. Nothing is heard headless: the source keeps what is
// sounding and for how long, and writes each play, one-shot, stop and natural end to its
// own history and to the process-wide AudioLog.
//
// `clip` is the source's own sound: play() starts it from the beginning, cutting it if it
// was still sounding. One-shots are overlays: any number sound together, they leave `clip`
// alone and play() does not cut them; stop() ends everything. Time runs unscaled (pausing
// the game does not freeze the menu music), advanced by the AudioSystem while live.
// Disabling the source stops it.
class AudioSource : public Component {
    PK_COMPONENT(AudioSource)
public:
    struct HistoryEntry {
        std::string action;  // "play", "oneshot", "stop", "end"
        std::string clip;
        friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
    };

    std::shared_ptr<const AudioClip> clip;
    std::shared_ptr<AudioMixer> output;  // null: straight to the output
    bool mute = false;
    bool loop = false;
    bool playOnAwake = false;  // plays `clip` when the source wakes

    float volume() const { return volume_; }
    // Clamped to 0..1; a value that is not a number is logged and ignored.
    void setVolume(float volume);

    void play();
    void playOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1.0f);
    void stop();

    // The clip or any one-shot is sounding.
    bool isPlaying() const { return playing_ || !oneShots_.empty(); }
    bool isClipPlaying() const { return playing_; }
    int oneShotsPlaying() const { return static_cast<int>(oneShots_.size()); }
    // Seconds into `clip` (0 when it is not playing).
    double time() const { return time_; }
    std::string clipName() const { return clip ? clip->name : std::string(); }

    const std::vector<HistoryEntry>& history() const { return history_; }
    void clearHistory() { history_.clear(); }

    // Moves every sound on by dt seconds, ending those that reach their end.
    void advance(double dt);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    static void reflect(Reflector<AudioSource>& r);

private:
    friend class AudioSystem;

    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        float volumeScale;
        double time;
    };

    void note(const char* action, const std::string& clipName);
    bool canPlay(const char* what) const;

    float volume_ = 1.0f;
    bool playing_ = false;
    std::shared_ptr<const AudioClip> playingClip_;  // what play() started, even if `clip` changed since
    double time_ = 0.0;
    std::vector<Voice> oneShots_;
    std::vector<HistoryEntry> history_;
    bool inSystem_ = false;
};

}  // namespace pk
