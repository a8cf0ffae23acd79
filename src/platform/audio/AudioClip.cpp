/*
 * Makes clips from a name and length, and resolves clip names in JSON fields through one
 * replaceable, program-wide catalogue.
 */
#include "platform/audio/AudioClip.h"

#include <cmath>

#include "platform/engine/Log.h"

namespace pk {

std::shared_ptr<const AudioClip> makeClip(const std::string& name, double lengthSeconds) {
    // The finiteness test is needed because NaN would pass the comparison with zero.
    if (!std::isfinite(lengthSeconds) || lengthSeconds < 0.0) {
        Log::error("Audio clip \"" + name + "\" has length " + std::to_string(lengthSeconds) + " s; taken as 0");
        lengthSeconds = 0.0;
    }
    return std::make_shared<const AudioClip>(AudioClip{name, lengthSeconds});
}

namespace {
ClipCatalogue& catalogue() {
    static ClipCatalogue installed;
    return installed;
}
}  // namespace

void setClipCatalogue(ClipCatalogue catalogue_) { catalogue() = std::move(catalogue_); }

void readField(std::shared_ptr<const AudioClip>& clip, const Json& value, const FieldSource&) {
    if (value.is_null()) {
        clip.reset();
        return;
    }
    if (!value.is_string() || value.get<std::string>().empty()) detail::badValue(value, "a clip's name, or null");
    const std::string name = value.get<std::string>();
    // No installed catalogue and a name it does not know both lead to null, handled below.
    clip = catalogue() ? catalogue()(name) : nullptr;
    if (!clip) {
        Log::error("No sound is known for clip \"" + name + "\"; it plays silent");
        clip = makeClip(name, 0.0);
    }
}

}  // namespace pk
