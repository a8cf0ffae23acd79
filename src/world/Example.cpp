/*
 * Builds a small scene in awake, then moves its object towards contactPoint in update at a speed
 * independent of frame rate. The object is placed at the origin first, so with contactPoint left
 * at its default it has arrived by the first update.
 */
#include "world/Example.h"

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "world/Primitives.h"

namespace {
// Straight towards `to`, at most `maxStep`, never past it.
pk::Vec3 moveTowards(const pk::Vec3& from, const pk::Vec3& to, float maxStep) {
    const pk::Vec3 delta = to - from;
    const float distance = glm::length(delta);
    // The zero test guards the division below when maxStep is negative and the first test fails.
    if (distance <= maxStep || distance == 0.0f) return to;
    return from + delta / distance * maxStep;
}
}  // namespace

void Example::awake() {
    Instance = this;
    transform().setPosition(pk::Vec3(0.0f));
    createPrimitive(PrimitiveType::Cylinder);
    if (pk::SceneObject* camera = pk::findWithTag("MainCamera")) {
        camera->transform().setPosition(pk::Vec3(0.85f, 1.0f, -3.0f));
        camera->transform().setLocalRotation(pk::fromEulerDegrees(pk::Vec3(15.0f, -20.0f, -0.5f)));
    } else {
        pk::Log::error("Example on \"" + object().path() + "\": no object tagged \"MainCamera\" to place");
    }
    createPrimitive(PrimitiveType::Plane).transform().setPosition(pk::Vec3(0.0f, -1.0f, 0.0f));
}

void Example::update() {
    const float step = speed * static_cast<float>(pk::Time::deltaTime());
    transform().setPosition(moveTowards(transform().position(), contactPoint, step));
    // This holds on every frame after arrival, so a target at (1, 0, 2) goes to (-1, 0, -2) and
    // back again.
    if (glm::length(transform().position() - contactPoint) < kArrived && target)
        target->transform().setPosition(-target->transform().position());
}

void Example::reflect(pk::Reflector<Example>& r) {
    r.field("speed", &Example::speed).field("target", &Example::target);
}
