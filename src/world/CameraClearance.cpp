#include "world/CameraClearance.h"

#include <algorithm>

#include "platform/engine/Time.h"
#include "platform/physics/PhysicsWorld.h"
#include "world/VehicleCamera.h"

void CameraClearance::awake() {
    for (pk::SceneObject* o = object().parent(); o && !follow; o = o->parent()) follow = o->get<VehicleCamera>();
}

float CameraClearance::neededPull(const pk::Vec3& aim, const pk::Vec3& ground, const pk::Vec3& rig) const {
    const pk::Vec3 line = rig - aim;
    const float length = glm::length(line);
    if (!(length > closest)) return 0.0f;
    pk::PhysicsWorld& physics = pk::PhysicsWorld::current();
    float clear = length;
    if (auto hit = physics.sphereCast(aim, radius, line, length, kBlocksViewMask)) clear = std::min(clear, hit->distance);
    // The plan view: the rig's place seen from above, from just over the car's origin. The
    // camera moves along the aim's line, which crosses the plan in the same proportion.
    const pk::Vec3 flat(line.x, 0.0f, line.z);
    const float across = glm::length(flat);
    if (across > 1e-3f)
        if (auto hit = physics.sphereCast(ground + pk::Vec3(0.0f, planHeight, 0.0f), radius, flat, across, kBlocksViewMask))
            clear = std::min(clear, length * hit->distance / across);
    return length - std::max(clear, closest);
}

void CameraClearance::lateUpdate() {
    VehicleCamera* rig = follow.get();
    pk::Transform* car = rig ? rig->playerCar() : nullptr;
    if (!car) {
        pulledIn = 0.0f;
        transform().setLocalPosition(pk::Vec3(0.0f));
        return;
    }
    const pk::Vec3 aim = rig->aimPoint();
    const pk::Vec3 from = rig->transform().position();
    const float need = neededPull(aim, car->drawnPosition(), from);
    // In at once (a frame behind a wall is a frame without the car); out gently.
    if (need >= pulledIn) {
        pulledIn = need;
    } else {
        const float dt = static_cast<float>(pk::Time::deltaTime());
        pulledIn += (need - pulledIn) * std::clamp(easeOut * dt, 0.0f, 1.0f);
    }
    const pk::Vec3 towards = aim - from;
    const float length = glm::length(towards);
    const pk::Vec3 offset = length > 1e-6f ? towards * (std::min(pulledIn, length) / length) : pk::Vec3(0.0f);
    transform().setLocalPosition(glm::inverse(rig->transform().rotation()) * offset);
}

void CameraClearance::reflect(pk::Reflector<CameraClearance>& r) {
    r.field("radius", &CameraClearance::radius)
        .field("closest", &CameraClearance::closest)
        .field("easeOut", &CameraClearance::easeOut)
        .field("planHeight", &CameraClearance::planHeight)
        .field("pulledIn", &CameraClearance::pulledIn);
}
