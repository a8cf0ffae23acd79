#pragma once
#include <memory>
#include <string>

namespace pk {

// A sound, known headless by its name and length. Shared read-only by the sources that play it.
struct AudioClip {
    std::string name;
    double length = 0.0;  // seconds
};

using ClipRef = std::shared_ptr<const AudioClip>;

// A clip; a length that is negative or not a number is logged and taken as 0.
std::shared_ptr<const AudioClip> makeClip(const std::string& name, double lengthSeconds);

}  // namespace pk
