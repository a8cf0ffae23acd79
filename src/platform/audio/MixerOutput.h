#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/SoundBank.h"
#include "platform/audio/SoundOutput.h"
#include "platform/audio/VoiceMixer.h"

namespace pk {

// The sound output of our own mixer: turns the audio layer's commands into the mixer's
// (sources and mixers by small numbers, clips by their sounds from the bank) and queues
// them for the audio thread. Tests call render() themselves, step by step with the game;
// a device calls it from its callback.
class MixerOutput : public SoundOutput {
public:
    explicit MixerOutput(SoundBank& bank) : bank_(bank) {}

    void receive(const SoundCommand& command) override;

    // Audio thread (or a test): the next `frames` stereo frames.
    void render(float* out, int frames) { mixer_.render(out, frames); }
    const VoiceMixer& mixer() const { return mixer_; }
    // Times the game thread found the queue full and waited for the audio thread.
    std::uint64_t queueWaits() const { return queueWaits_; }

private:
    void send(const VoiceMixer::Command& command);
    int slotOf(std::uint32_t source);
    std::uint16_t mixerIndex(const std::string& name);

    SoundBank& bank_;
    VoiceMixer mixer_;
    std::unordered_map<std::uint32_t, std::uint16_t> slots_;
    std::vector<std::uint16_t> freeSlots_;
    std::uint16_t nextSlot_ = 0;
    std::vector<std::string> mixerNames_{""};  // index 0: no mixer
    std::map<std::string, std::map<std::string, float>> levels_;
    std::uint64_t queueWaits_ = 0;
    bool saidFull_ = false, saidSources_ = false;
};

}  // namespace pk
