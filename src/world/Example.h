#pragma once
#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"

// A demo mover: sets up a tiny stage (cylinder, plane, camera pose), glides to
// `contactPoint`, and once there mirrors `target` through the world origin every frame.
class Example : public pk::Component {
    PK_COMPONENT(Example)
public:
    static inline pk::Ref<Example> Instance;

    // Arrival closer than this counts as being at the point.
    static constexpr float kArrived = 0.001f;

    float speed = 1.0f;               // metres per second
    pk::Ref<pk::SceneObject> target;  // the object whose position is mirrored
    pk::Vec3 contactPoint{0.0f};

    void awake() override;
    void update() override;

    static void reflect(pk::Reflector<Example>& r);
};
