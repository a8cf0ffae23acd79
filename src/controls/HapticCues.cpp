#include "controls/HapticCues.h"

#include "controls/ControlSwitch.h"
#include "platform/engine/Names.h"
#include "platform/engine/Vibration.h"
#include "world/ParkingSensor.h"

void HapticCues::start() { sensor_ = object().getInChildren<ParkingSensor>(true); }

void HapticCues::update() {
    if (object().tag != "Player") return;  // a replay's or a ghost's copy is felt by no one
    const ParkingSensor* sensor = sensor_.get();
    // The tone holds while something is within reach and the beeps no longer count out.
    const bool held = sensor && sensor->enabled() && sensor->nearest >= 0.0f && sensor->interval == 0.0f;
    if (held && !toneHeld_ && ControlSwitch::hapticsOn()) pk::Vibration::pulse(kToneMs, kToneStrength);
    toneHeld_ = held;
}

void HapticCues::onCollisionEnter(const pk::Collision& collision) {
    const pk::SceneObject* hit = collision.object.get();
    if (object().tag != "Player" || !hit || pk::contains(hit->tag, "Floor") || pk::contains(hit->tag, "Incline")) return;
    const float speed = glm::length(collision.relativeVelocity);
    if (speed < kTouchSpeed || !ControlSwitch::hapticsOn()) return;
    if (speed >= kCrashSpeed)
        pk::Vibration::pulse(kCrashMs, kCrashStrength);
    else
        pk::Vibration::pulse(kTouchMs, kTouchStrength);
}

void HapticCues::reflect(pk::Reflector<HapticCues>&) {}
