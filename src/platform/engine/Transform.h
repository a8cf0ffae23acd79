#pragma once
#include <cstdint>

#include "platform/engine/Math.h"

namespace pk {

class SceneObject;

// Position, rotation and scale of a scene object, local to its parent; world values are derived.
// The world pose is cached and worked out again only after this transform or a parent moved,
// and version() tells readers (physics, drawing) whether it may have changed since they looked.
class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}

    SceneObject& object() const { return owner_; }
    Transform* parent() const;

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p) {
        localPosition_ = p;
        moved();
    }
    void setLocalRotation(const Quat& q) {
        localRotation_ = glm::normalize(q);
        moved();
    }
    void setLocalScale(const Vec3& s) {
        localScale_ = s;
        moved();
    }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(const Vec3& world);
    void setRotation(const Quat& world);

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;

    // Changes whenever the world pose may have changed (this transform, a parent, or the
    // parent itself). A reader keeps the value it saw and compares.
    std::uint64_t version() const;
    // The whole chain to the root is identity: world and local values are the same.
    bool isIdentityInWorld() const;

    // This transform and everything below it may have moved (a new parent, say).
    void moved();

private:
    void refresh() const;

    SceneObject& owner_;
    Vec3 localPosition_{0.0f};
    Quat localRotation_ = identityRotation();
    Vec3 localScale_{1.0f};

    // Stale whenever a parent is stale, so marking stops at a transform that already is; and
    // it need not look at the children while none of them is fresh.
    mutable bool stale_ = true;
    mutable std::uint32_t freshChildren_ = 0;
    mutable bool identity_ = true;
    mutable glm::mat4 world_{1.0f};
    mutable Quat worldRotation_ = identityRotation();
    mutable Vec3 worldScale_{1.0f};
    std::uint64_t version_ = 0;
};

}  // namespace pk
