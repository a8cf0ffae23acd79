#pragma once
#include <array>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/visual/Visual.h"

namespace pk {
class SceneObject;
}

// One physics step of a car as a replay needs it to look right: the body's world pose and
// each wheel's steer, spin and suspension travel (the vehicle's wheel order).
struct CarPose {
    struct Wheel {
        float steerDegrees = 0.0f;
        float spinDegrees = 0.0f;
        float travel = 0.0f;  // metres
    };
    static constexpr int kWheels = 4;

    pk::Vec3 position{0.0f};
    pk::Quat rotation = pk::identityRotation();
    std::array<Wheel, kWheels> wheels{};

    // The car's pose now: its transform, and its wheels when it carries a vehicle.
    static CarPose of(const pk::SceneObject& car);
    // Puts a look-alike `copy` where this pose was, with its wheel visuals (the vehicle's order).
    void applyTo(pk::SceneObject& copy, const std::vector<pk::Ref<pk::Visual>>& copyWheels) const;
};
