#pragma once
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace pk {

class SceneObject;
class Component;

struct ContactPoint {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
};

// The first contact of a collision, as the physics package reports it to both parties.
struct Collision {
    Ref<SceneObject> object;          // the hit rigid body's object, else the hit collider's
    Ref<SceneObject> colliderObject;  // the hit collider's own object
    Vec3 impulse{0.0f};               // total impulse of the contact
    Vec3 relativeVelocity{0.0f};
    std::vector<ContactPoint> contacts;
};

// The other party of a trigger overlap.
struct TriggerContact {
    Ref<SceneObject> object;      // the other collider's object
    Ref<Component> collider;      // the other collider
};

}  // namespace pk
