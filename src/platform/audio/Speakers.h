#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/MixerOutput.h"
#include "platform/audio/SoundBank.h"

namespace pk {

class Engine;

// The sound out of the speakers: our mixer on SDL's audio callback (48 kHz float stereo,
// small buffers), attached to the engine's audio layer for as long as it lives. Made by the
// windowed build's start; the headless build makes none.
class Speakers {
public:
    // After one log line when there is no sound device, the game runs silent: null when SDL
    // has no audio at all, else a silent one that shuts SDL's audio down when it goes.
    static std::unique_ptr<Speakers> open(Engine& engine, const std::string& soundFolder);
    ~Speakers();
    Speakers(const Speakers&) = delete;
    Speakers& operator=(const Speakers&) = delete;

    const MixerOutput& output() const { return output_; }

private:
    Speakers(Engine& engine, const std::string& soundFolder);
    static void callback(void* self, std::uint8_t* stream, int bytes);

    Engine& engine_;
    SoundBank bank_;
    MixerOutput output_{bank_};
    std::uint32_t device_ = 0;
};

}  // namespace pk
