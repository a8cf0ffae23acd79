#include "world/CameraClearance.h"

#include <algorithm>

#include "platform/physics/PhysicsWorld.h"

float CameraClearance::neededPull(const pk::Vec3& aim, const pk::Vec3& ground, const pk::Vec3& from, bool onPlan) const {
    const pk::Vec3 line = from - aim;
    const float length = glm::length(line);
    if (!(length > closest)) return 0.0f;
    pk::PhysicsWorld& physics = pk::PhysicsWorld::current();
    float clear = length;
    if (auto hit = physics.sphereCast(aim, radius, line, length, kBlocksViewMask)) clear = std::min(clear, hit->distance);
    // The plan view: the camera's place seen from above, from just over the car's origin. The
    // camera moves along the aim's line, which crosses the plan in the same proportion.
    const pk::Vec3 flat(line.x, 0.0f, line.z);
    const float across = glm::length(flat);
    if (onPlan && across > 1e-3f)
        if (auto hit = physics.sphereCast(ground + pk::Vec3(0.0f, planHeight, 0.0f), radius, flat, across, kBlocksViewMask))
            clear = std::min(clear, length * hit->distance / across);
    return length - std::max(clear, closest);
}

pk::Vec3 CameraClearance::clear(const pk::Vec3& aim, const pk::Vec3& ground, const pk::Vec3& from, float dt, bool onPlan) {
    const float need = neededPull(aim, ground, from, onPlan);
    // In at once (a frame behind a wall is a frame without the car); out gently.
    if (need >= pulledIn)
        pulledIn = need;
    else
        pulledIn += (need - pulledIn) * std::clamp(easeOut * dt, 0.0f, 1.0f);
    const pk::Vec3 towards = aim - from;
    const float length = glm::length(towards);
    return length > 1e-6f ? from + towards * (std::min(pulledIn, length) / length) : from;
}

void CameraClearance::reflect(pk::Reflector<CameraClearance>& r) {
    r.field("radius", &CameraClearance::radius)
        .field("closest", &CameraClearance::closest)
        .field("easeOut", &CameraClearance::easeOut)
        .field("planHeight", &CameraClearance::planHeight)
        .field("pulledIn", &CameraClearance::pulledIn);
}
