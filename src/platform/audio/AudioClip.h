#pragma once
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

// A clip in data: {"name": "coinCount", "length": 0.4} (seconds), or null for none.
void readField(std::shared_ptr<const AudioClip>& clip, const Json& value, const FieldSource& source);

}  // namespace pk
