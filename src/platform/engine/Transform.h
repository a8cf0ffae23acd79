#pragma once
#include <cstdint>

#include "platform/engine/Math.h"
#include "platform/engine/Time.h"

namespace pk {

class SceneObject;

// Position, rotation and scale of a scene object, local to its parent; world values are derived.
// The world pose is cached and worked out again only after this transform or a parent moved,
// and version() tells readers (physics, drawing) whether it may have changed since they looked.
//
// The drawn pose: physics moves things in steps of 0.02 s, so a pose drawn as the last step
// left it judders at any display rate. A transform moved during a physics step remembers its
// local pose from before that step; while the latest step is the one that moved it, its drawn
// pose is blended from there to its pose now by Time::stepFraction (drawing lags the physics
// by under one step). A move between steps (a teleport: spawn, revive, the driver's pose, or
// anything moved per frame) restarts the blend, as does snap(). Rules, triggers and the driver
// read position() and rotation(), the physics pose; only drawing and the camera read drawn*.
class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}

    SceneObject& object() const { return owner_; }
    Transform* parent() const;

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p) {
        noteMove();
        localPosition_ = p;
        moved();
    }
    void setLocalRotation(const Quat& q) {
        noteMove();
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

    // The drawn pose in the world: each transform up the chain at its blended local pose.
    glm::mat4 drawnMatrix() const;
    Vec3 drawnPosition() const { return Vec3(drawnMatrix()[3]); }
    Quat drawnRotation() const;
    // Whether this transform or a parent is blending now (else the drawn pose is the world one).
    bool blending() const;
    // Drawn where it is from now on, unblended until a later step moves it again.
    void snap() { movedInStep_ = kNoStep; }

private:
    static constexpr std::int64_t kNoStep = -1;
    void refresh() const;
    void noteMove() {
        if (!Time::inFixedStep()) {
            movedInStep_ = kNoStep;
        } else if (movedInStep_ != Time::stepCount()) {
            movedInStep_ = Time::stepCount();
            stepFromPosition_ = localPosition_;
            stepFromRotation_ = localRotation_;
        }
    }
    bool blendingHere() const { return movedInStep_ != kNoStep && movedInStep_ == Time::stepCount() - 1; }
    glm::mat4 drawnLocal() const;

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

    // The blend: the step that last moved this transform and its local pose before that step.
    std::int64_t movedInStep_ = kNoStep;
    Vec3 stepFromPosition_{0.0f};
    Quat stepFromRotation_ = identityRotation();
};

}  // namespace pk
