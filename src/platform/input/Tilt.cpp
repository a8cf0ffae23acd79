#include "platform/input/Tilt.h"

#include <cmath>

namespace pk {

namespace {
std::optional<Tilt::Reading>& state() {
    static std::optional<Tilt::Reading> reading;
    return reading;
}
constexpr float kDegrees = 57.29578f;
}  // namespace

void Tilt::set(float rollDeg, float pitchDeg) {
    if (!std::isfinite(rollDeg) || !std::isfinite(pitchDeg)) return;
    state() = Reading{rollDeg, pitchDeg};
}

void Tilt::setFromGravity(float x, float y, float z) {
    // Held level in landscape, gravity points down the screen (-y); turning the phone as a
    // wheel swings it towards the side lowered.
    if (!(std::abs(x) + std::abs(y) + std::abs(z) > 0.0f)) return;
    set(std::atan2(x, -y) * kDegrees, std::atan2(z, std::hypot(x, y)) * kDegrees);
}

std::optional<Tilt::Reading> Tilt::latest() { return state(); }
void Tilt::clear() { state().reset(); }

}  // namespace pk
