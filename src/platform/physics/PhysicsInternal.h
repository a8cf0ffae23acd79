#pragma once
// Bullet-side pieces shared by the physics sources; not for game code.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Math.h"

namespace pk {

class Collider;
class RigidBody;

inline btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Vec3 toVec(const btVector3& v) { return Vec3(float(v.x()), float(v.y()), float(v.z())); }
inline Quat toQuat(const btQuaternion& q) { return Quat(float(q.w()), float(q.x()), float(q.y()), float(q.z())); }

// A collider's shape and the mesh data it reads from.
struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> mesh;
};

// One collision object in the Bullet world: a rigid body with a compound of its colliders,
// a static collider, or a trigger (which follows its object each step).
struct PhysicsRecord {
    enum class Kind { Body, Static, Trigger };
    Kind kind = Kind::Static;
    RigidBody* body = nullptr;          // Body: its component; Trigger: the body it moves with
    Collider* collider = nullptr;       // Static and Trigger
    std::vector<Collider*> children;    // Body: the compound's children, in child order
    std::vector<BuiltShape> shapes;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btCollisionObject> object;
    bool inWorld = false;
    bool compoundDirty = false;         // Body: children changed since the compound was built
    Vec3 lastLocalPosition{0.0f};       // Body: the object's pose written at the last pull
    Quat lastLocalRotation{1, 0, 0, 0};
    Vec3 lastWorldPosition{0.0f};       // Static: the pose pushed last
    Quat lastWorldRotation{1, 0, 0, 0};
    std::uint64_t poseVersion = ~0ull;  // Static, Trigger, kinematic Body: the transform's version pushed last
    Vec3 velocityBeforeStep{0.0f};

    Collider* colliderAt(int childIndex) const {
        if (kind != Kind::Body) return collider;
        if (childIndex >= 0 && childIndex < int(children.size())) return children[childIndex];
        return children.size() == 1 ? children[0] : nullptr;
    }
    btRigidBody* rigid() const { return btRigidBody::upcast(object.get()); }
    bool respondsDynamically() const;
};

}  // namespace pk
