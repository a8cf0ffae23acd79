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

void readField(std::shared_ptr<const AudioClip>& clip, const Json& value, const FieldSource&) {
    if (value.is_null()) {
        clip.reset();
        return;
    }
    const auto name = value.is_object() ? value.find("name") : value.end();
    const auto length = value.is_object() ? value.find("length") : value.end();
    if (name == value.end() || !name->is_string() || name->get<std::string>().empty() || length == value.end() ||
        !length->is_number() || !(length->get<double>() >= 0.0 && length->get<double>() <= 3600.0))
        detail::badValue(value, "a clip {\"name\": text, \"length\": seconds from 0 to 3600}");
    clip = makeClip(name->get<std::string>(), length->get<double>());
}

}  // namespace pk
