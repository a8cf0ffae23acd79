#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Registry.h"

namespace pk {

// A sound, known headless by its name and length. Shared read-only by the sources that play it.
struct AudioClip {
    std::string name;
    double length = 0.0;  // seconds
};

using ClipRef = std::shared_ptr<const AudioClip>;

// A clip; a length that is negative or not a number is logged and taken as 0.
std::shared_ptr<const AudioClip> makeClip(const std::string& name, double lengthSeconds);

// Where data files find their clips by name: the game installs the maker of its sounds, so
// a clip's length is the length of its sound and is written nowhere else.
using ClipCatalogue = std::function<ClipRef(const std::string& name)>;
void setClipCatalogue(ClipCatalogue catalogue);

// A clip in data, by name: "coinCount", or null for none. Without a catalogue (or when it
// knows no such clip) the clip is logged and has no length.
void readField(std::shared_ptr<const AudioClip>& clip, const Json& value, const FieldSource& source);

}  // namespace pk
