#pragma once
#include <optional>
#include <string>

#include "platform/audio/SampleBuffer.h"

namespace pk {

// The game's sound files: RIFF WAVE, 16-bit PCM, mono or stereo (stereo is mixed down).
class WaveFile {
public:
    // Nullopt, with `error` saying what is wrong, for a missing, damaged or unsupported file.
    static std::optional<SampleBuffer> read(const std::string& path, std::string& error);
    // Mono 16-bit; false when the file cannot be written.
    static bool write(const std::string& path, const SampleBuffer& sound);
};

}  // namespace pk
