#pragma once
#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Registry.h"

namespace pk {

class PhysicsWorld;
class RigidBody;
struct PhysicsRecord;
struct BuiltShape;

// A collision volume on a scene object. It belongs to the nearest live RigidBody on its object
// or above it (the body's compound shape); without one it is static. A trigger reports overlaps
// instead of colliding. Its shape is scaled by the object's world scale.
//
// The shape is built when the collider joins the world; after changing the size, centre,
// trigger flag or the object's scale, call markChanged() so the next step rebuilds it.
class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool isTrigger = false;
    Vec3 center{0.0f};          // in the object's local space
    float friction = 0.6f;      // for a body, its first collider's values are the body's
    float restitution = 0.0f;

    // The rigid body this collider moves with (null: static), as of the last world update.
    RigidBody* attachedBody() const { return owner_; }
    bool inWorld() const { return registered_; }
    void markChanged();
    // Creation order, which fixes the order contacts are reported in.
    std::uint64_t creationOrder() const { return serial_; }

    void onEnable() override;
    void onDisable() override;

    // Builds this collider's shape at the given world scale. An empty result means the
    // collider has nothing to collide with (bad data, logged).
    virtual BuiltShape buildShape(const Vec3& scale, bool onDynamicBody) const = 0;

private:
    friend class PhysicsWorld;
    std::uint64_t serial_;
    PhysicsWorld* world_ = nullptr;
    bool registered_ = false;
    bool dirty_ = false;       // placement to be resolved at the next world update
    bool shapeDirty_ = false;  // shape to be rebuilt at the next world update
    RigidBody* owner_ = nullptr;
    PhysicsRecord* record_ = nullptr;  // own collision object (static or trigger)
    PhysicsRecord* host_ = nullptr;    // the body record whose compound holds it
};

class BoxCollider : public Collider {
    PK_COMPONENT(BoxCollider)
public:
    Vec3 size{1.0f};
    BuiltShape buildShape(const Vec3& scale, bool onDynamicBody) const override;
};

class SphereCollider : public Collider {
    PK_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;
    BuiltShape buildShape(const Vec3& scale, bool onDynamicBody) const override;
};

class CapsuleCollider : public Collider {
    PK_COMPONENT(CapsuleCollider)
public:
    enum class Axis { X = 0, Y = 1, Z = 2 };
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    Axis axis = Axis::Y;
    BuiltShape buildShape(const Vec3& scale, bool onDynamicBody) const override;
};

// A shape from mesh data: a convex hull of the vertices when `convex`, else the triangles
// (`indices`, three per triangle). Triangle meshes only collide as static geometry; on a
// moving body the hull is used instead, with a log line.
class MeshCollider : public Collider {
    PK_COMPONENT(MeshCollider)
public:
    bool convex = false;
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    BuiltShape buildShape(const Vec3& scale, bool onDynamicBody) const override;
};

}  // namespace pk
