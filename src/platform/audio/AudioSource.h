#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Registry.h"

namespace pk {

// Plays clips on its scene object. The source is the model of what is sounding and for
// how long: it writes each play, one-shot, stop and natural end to its own history and to
// the process-wide AudioLog, and the AudioSystem hands its changes to the sound output
// when one is attached (none headless).
//
// `clip` is the source's own sound: play() starts it from the beginning, cutting it if it
// was still sounding. One-shots are overlays: any number sound together, they leave `clip`
// alone and play() does not cut them; stop() ends everything. Sounds run at `pitch`
// times their recorded speed, on the unscaled frame time, except that a source that
// pausesWithGame stands still while the time scale is 0. Disabling the source stops it.
class AudioSource : public Component {
    PK_COMPONENT(AudioSource)
public:
    struct HistoryEntry {
        std::string action;  // "play", "oneshot", "stop", "end"
        std::string clip;
        friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
    };
    // The history keeps this many latest entries.
    static constexpr std::size_t kHistoryCapacity = 64;
    static constexpr float kMinPitch = 0.05f, kMaxPitch = 4.0f;

    std::shared_ptr<const AudioClip> clip;
    std::shared_ptr<AudioMixer> output;  // null: straight to the output
    bool mute = false;
    bool loop = false;
    bool playOnAwake = false;  // plays `clip` when the source wakes
    // Heard from the object's position, quieter with distance from the camera and panned;
    // otherwise heard the same wherever the camera is (music, interface).
    bool placed = false;
    // Stands still while the time scale is 0 (the game's sounds); the music and the
    // interface, which the frozen screens still use, do not.
    bool pausesWithGame = true;

    float volume() const { return volume_; }
    // Clamped to 0..1; a value that is not a number is logged and ignored.
    void setVolume(float volume);
    float pitch() const { return pitch_; }
    // Clamped to kMinPitch..kMaxPitch; a value that is not a number is ignored.
    void setPitch(float pitch);

    void play();
    void playOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1.0f);
    void stop();

    // Plays `clip` once at `where` on a short-lived object of its own ("One shot audio"),
    // gone once the clip has ended.
    static void playClipAtPoint(const ClipRef& clip, const Vec3& where, float volume = 1.0f);

    // The clip or any one-shot is sounding.
    bool isPlaying() const { return playing_ || !oneShots_.empty(); }
    bool isClipPlaying() const { return playing_; }
    int oneShotsPlaying() const { return static_cast<int>(oneShots_.size()); }
    // Seconds into `clip` (0 when it is not playing).
    double time() const { return time_; }
    std::string clipName() const { return clip ? clip->name : std::string(); }

    // The latest kHistoryCapacity entries, oldest first.
    const std::vector<HistoryEntry>& history() const { return history_; }
    // Entries ever written to the history (cleared or not).
    std::uint64_t historyCount() const { return historyCount_; }
    void clearHistory() { history_.clear(); }

    // The number the sound output knows this source by; no other source of the process has it.
    std::uint32_t serial() const { return serial_; }

    // Moves every sound on by dt seconds of the source's own time, ending those that reach
    // their end.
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
    // What the sound output was last told about this source.
    struct Told {
        bool known = false;
        bool resync = false;  // known before the output was attached: tell it what already sounds
        bool mute = false, loop = false, placed = false, pausesWithGame = true;
        float volume = 1.0f, pitch = 1.0f;
        Vec3 position{0.0f};
        const AudioMixer* mixer = nullptr;
    };

    void note(const char* action, const std::string& clipName);
    bool canPlay(const char* what) const;

    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool playing_ = false;
    std::shared_ptr<const AudioClip> playingClip_;  // what play() started, even if `clip` changed since
    double time_ = 0.0;
    std::vector<Voice> oneShots_;
    std::vector<HistoryEntry> history_;
    std::uint64_t historyCount_ = 0;
    bool inSystem_ = false;
    std::uint32_t serial_ = nextSerial();
    Told told_;

    static std::uint32_t nextSerial();
};

}  // namespace pk
