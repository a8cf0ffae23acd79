/*
 * Stores the exposed levels by name and raises the version only when a stored level is added or
 * differs, which is how the AudioSystem knows when to send them again.
 */
#include "platform/audio/AudioMixer.h"

#include <cmath>

#include "platform/engine/Log.h"

namespace pk {

void AudioMixer::expose(const std::string& parameter, float defaultValue) {
    if (values_.emplace(parameter, defaultValue).second) ++version_;
}

bool AudioMixer::setFloat(const std::string& parameter, float value) {
    auto it = values_.find(parameter);
    if (it == values_.end()) {
        Log::error("Audio mixer \"" + name_ + "\" has no exposed parameter \"" + parameter + "\"");
        return false;
    }
    // NaN compares unequal even to itself, so once stored it would raise the version on every
    // later set.
    if (std::isnan(value)) {
        Log::error("Audio mixer \"" + name_ + "\": \"" + parameter + "\" cannot be set to a value that is not a number");
        return false;
    }
    if (it->second != value) ++version_;
    it->second = value;
    return true;
}

bool AudioMixer::getFloat(const std::string& parameter, float& out) const {
    auto it = values_.find(parameter);
    if (it == values_.end()) return false;
    out = it->second;
    return true;
}

}  // namespace pk
