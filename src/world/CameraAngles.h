#pragma once
#include <algorithm>
#include <cmath>

#include "platform/engine/Math.h"

// The angle arithmetic the game's cameras share: degrees, headings about the vertical axis
// with 0 along +z and 90 along +x.
namespace camera_angles {

inline float lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

// The difference wrapped into (-180, 180], so a camera turns the short way round.
inline float lerpAngle(float a, float b, float t) {
    float delta = std::fmod(b - a, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    if (delta <= -180.0f) delta += 360.0f;
    return a + delta * std::clamp(t, 0.0f, 1.0f);
}

inline float headingOf(const pk::Quat& rotation) {
    const pk::Vec3 f = rotation * pk::Vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
}

// Looking along `direction` (not zero) with world up, rolled by `rollDegrees`.
inline pk::Quat lookAlong(const pk::Vec3& direction, float rollDegrees = 0.0f) {
    const pk::Vec3 f = glm::normalize(direction);
    const float pitch = glm::degrees(std::asin(std::clamp(-f.y, -1.0f, 1.0f)));
    const float yaw = glm::degrees(std::atan2(f.x, f.z));
    return pk::fromEulerDegrees(pk::Vec3(pitch, yaw, rollDegrees));
}

}  // namespace camera_angles
