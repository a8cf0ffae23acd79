/*
 * Each frame moves angle_ towards the barrier's state by a limited step and writes it to the arm's
 * local rotation.
 */
#include "world/BoomArm.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "world/Barrior.h"

void BoomArm::start() {
    if (!barrier) barrier = object().get<Barrior>();
    if (!barrier || !arm) pk::Log::error("BoomArm on \"" + object().path() + "\" lacks its barrier or its arm");
}

void BoomArm::update() {
    if (!barrier || !arm) return;
    const float target = barrier->isUp() ? kRaisedDegrees : 0.0f;
    const float step = kSwingDegreesPerSecond * static_cast<float>(pk::Time::deltaTime());
    // The clamp lets the last step land exactly on the target; at 0.02 s a full step is 6.8
    // degrees.
    angle_ += std::clamp(target - angle_, -step, step);
    arm->transform().setLocalRotation(pk::fromEulerDegrees(pk::Vec3(0.0f, 0.0f, angle_)));
}

void BoomArm::reflect(pk::Reflector<BoomArm>& r) { r.field("barrier", &BoomArm::barrier).field("arm", &BoomArm::arm); }
