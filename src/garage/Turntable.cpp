#include "garage/Turntable.h"

#include <cmath>

#include "platform/engine/Time.h"

void Turntable::update() {
    if (!models || !std::isfinite(degreesPerSecond)) return;
    angle_ = std::fmod(angle_ + degreesPerSecond * static_cast<float>(pk::Time::unscaledDeltaTime()), 360.0f);
    const pk::Quat turn = pk::fromEulerDegrees(pk::Vec3(0.0f, angle_, 0.0f));
    // Only the car on show moves; the hidden ones pick up the angle when shown.
    for (auto& model : models->children())
        if (model->activeSelf()) model->transform().setLocalRotation(turn);
}

void Turntable::reflect(pk::Reflector<Turntable>& r) {
    r.field("degreesPerSecond", &Turntable::degreesPerSecond).method("angle", &Turntable::angle);
}
