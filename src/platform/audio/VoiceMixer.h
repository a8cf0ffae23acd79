#pragma once
#include <array>
#include <atomic>
#include <cstdint>

#include "platform/audio/CommandRing.h"
#include "platform/audio/SampleBuffer.h"
#include "platform/audio/SoundCommand.h"
#include "platform/engine/Math.h"

namespace pk {

// The mixer of the audio thread: 48 kHz float stereo, one voice for each source's clip and
// one for each one-shot. Its state changes only through commands that the game thread
// pushes (lock-free) and that render() takes at the start of each buffer; render() never
// waits and never allocates. Voices start, stop, pause and change level with short ramps,
// so nothing clicks.
class VoiceMixer {
public:
    static constexpr int kRate = 48000;
    static constexpr int kSources = 256;
    static constexpr int kVoices = 64;
    static constexpr int kMixers = 16;  // 0: no mixer
    static constexpr int kRampFrames = 240;  // 5 ms from silence to full
    static constexpr std::size_t kQueue = 8192;
    // Heard in full up to kNearDistance metres from the camera, then fading as near / distance.
    static constexpr float kNearDistance = 4.0f;

    struct Command {
        SoundCommand::Kind kind = SoundCommand::Kind::Stop;
        std::uint16_t slot = 0;  // the source, or the mixer for MixerLevel and Route
        std::uint16_t mixer = 0;
        const SampleBuffer* sound = nullptr;
        float value = 0.0f;
        Vec3 position{0.0f};
        Vec3 right{1.0f, 0.0f, 0.0f};
    };

    VoiceMixer();

    // Game thread. False when the queue is full.
    bool push(const Command& command) { return queue_.push(command); }
    // Audio thread: mixes `frames` stereo frames into `out` (interleaved left, right).
    void render(float* out, int frames);

    // Read from any thread.
    int voicesPlaying() const { return playing_.load(std::memory_order_relaxed); }
    // Buffers that took longer to mix than they last (the thread was held up, by the
    // scheduler on a busy machine or by a wait).
    std::uint64_t lateBuffers() const { return late_.load(std::memory_order_relaxed); }
    std::size_t queued() const { return queue_.size(); }

private:
    struct Source {
        bool mute = false, loop = false, placed = false, pauses = true;
        float volume = 1.0f, pitch = 1.0f;
        std::uint16_t mixer = 0;
        Vec3 position{0.0f};
    };
    struct Voice {
        bool active = false, oneShot = false, stopping = false;
        std::uint16_t slot = 0;
        const SampleBuffer* sound = nullptr;
        double at = 0.0;  // position in the sound's samples
        float scale = 1.0f;
        float left = 0.0f, right = 0.0f;  // current gains, ramped toward the targets
    };

    void apply(const Command& c);
    Voice* freeVoice();
    void targets(const Voice& v, float& left, float& right, bool& paused) const;

    CommandRing<Command, kQueue> queue_;
    std::array<Source, kSources> sources_{};
    std::array<Voice, kVoices> voices_{};
    std::array<float, kMixers> mixerGain_{};  // linear; set from dB
    Vec3 listener_{0.0f}, listenerRight_{1.0f, 0.0f, 0.0f};
    bool gamePaused_ = false, background_ = false;
    std::atomic<int> playing_{0};
    std::atomic<std::uint64_t> late_{0};
};

}  // namespace pk
