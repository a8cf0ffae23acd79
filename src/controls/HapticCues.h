#pragma once
#include "platform/engine/Engine.h"

class ParkingSensor;

// What the player feels through the phone, on the player car: a short pulse when the car
// touches something (the floor aside), a stronger one on a hard crash, and a pulse when the
// parking beeps' tone starts to hold. Switched by "Haptics" (0 off; absent: on); the pulses
// go to the platform's motor (pk::Vibration).
class HapticCues : public pk::Component {
    PK_COMPONENT(HapticCues)
public:
    // Metres per second along the contact at and above which a touch is a hard crash, and
    // below which it is too soft to feel (a car resting against a wall).
    static constexpr float kCrashSpeed = 3.0f, kTouchSpeed = 0.3f;
    static constexpr int kTouchMs = 40, kCrashMs = 180, kToneMs = 60;
    static constexpr float kTouchStrength = 0.45f, kCrashStrength = 1.0f, kToneStrength = 0.3f;

    void start() override;
    void update() override;
    void onCollisionEnter(const pk::Collision& collision) override;

    static void reflect(pk::Reflector<HapticCues>& r);

private:
    pk::Ref<ParkingSensor> sensor_;
    bool toneHeld_ = false;
};
