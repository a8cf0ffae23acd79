#pragma once
#include "platform/engine/Engine.h"

class Barrior;

// Swings a boom barrier's arm with its cycle: raised while the barrier is up, lowered across
// the lane while it is down. The arm's collider moves with it, so a lowered boom blocks the
// way and a raised one lets a car through. Scaled time: a paused game holds the arm.
class BoomArm : public pk::Component {
    PK_COMPONENT(BoomArm)
public:
    static constexpr float kRaisedDegrees = 85.0f;
    static constexpr float kSwingDegreesPerSecond = 340.0f;  // a quarter of a second each way

    pk::Ref<Barrior> barrier;      // on this object when not set
    pk::Ref<pk::SceneObject> arm;  // turned about its local z

    void start() override;
    void update() override;
    float angle() const { return angle_; }

    static void reflect(pk::Reflector<BoomArm>& r);

private:
    float angle_ = kRaisedDegrees;  // the barrier starts up
};
