#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/audio/SampleBuffer.h"

namespace pk {

// The sounds of the clips, by clip name, read from "<folder>/<name>.wav" on first use and
// kept until the bank goes: the audio thread plays straight from them, so a sound is freed
// only once no device can be reading it (the owner closes the device first). Game thread.
class SoundBank {
public:
    explicit SoundBank(std::string folder) : folder_(std::move(folder)) {}

    // Null, logged once per name, when the clip has no readable sound.
    const SampleBuffer* find(const std::string& clipName);
    // A sound made in memory (tests, generated clips).
    const SampleBuffer* add(const std::string& clipName, SampleBuffer sound);

private:
    std::string folder_;
    std::map<std::string, std::unique_ptr<SampleBuffer>> sounds_;  // null: tried and failed
};

}  // namespace pk
