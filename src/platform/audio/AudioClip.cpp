#include "platform/audio/AudioClip.h"

#include <cmath>

#include "platform/engine/Log.h"

namespace pk {

std::shared_ptr<const AudioClip> makeClip(const std::string& name, double lengthSeconds) {
    if (!std::isfinite(lengthSeconds) || lengthSeconds < 0.0) {
        Log::error("Audio clip \"" + name + "\" has length " + std::to_string(lengthSeconds) + " s; taken as 0");
        lengthSeconds = 0.0;
    }
    return std::make_shared<const AudioClip>(AudioClip{name, lengthSeconds});
}

}  // namespace pk
