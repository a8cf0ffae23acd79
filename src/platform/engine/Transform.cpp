/*
 * Computes world matrices, rotations and scales from local poses on demand and caches them until
 * something moves. A move marks the transform and its up-to-date descendants stale; the next world
 * read refreshes the ancestors first, then the transform itself. The drawn variants blend local
 * poses between a step's start and end, and bypass that cache when anything up the chain is
 * blending.
 */
#include "platform/engine/Transform.h"

#include "platform/engine/SceneObject.h"

namespace pk {

Transform* Transform::parent() const {
    SceneObject* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

// A stale transform has no fresh descendants, because refreshing a child refreshes its parent
// first, so the walk can stop early. freshChildren_ counts the direct children that are up to
// date.
void Transform::moved() {
    if (stale_) return;  // and so is everything below
    stale_ = true;
    ++version_;
    if (Transform* p = parent()) --p->freshChildren_;
    if (freshChildren_ == 0) return;
    for (auto& child : owner_.children()) child->transform().moved();
}

namespace {
glm::mat4 poseMatrix(const Vec3& position, const Quat& rotation, const Vec3& scale) {
    glm::mat4 m = glm::mat4_cast(rotation);
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = glm::vec4(position, 1.0f);
    return m;
}
}  // namespace

void Transform::refresh() const {
    if (!stale_) return;
    const bool own = localPosition_ == Vec3(0.0f) && localRotation_ == identityRotation() && localScale_ == Vec3(1.0f);
    const glm::mat4 local = own ? glm::mat4(1.0f) : poseMatrix(localPosition_, localRotation_, localScale_);
    if (const Transform* p = parent()) {
        p->refresh();
        // Pairs with the decrement in moved(); a missed count would let a later move skip this
        // child.
        ++p->freshChildren_;
        world_ = p->identity_ ? local : p->world_ * local;
        worldRotation_ = p->worldRotation_ * localRotation_;
        // Multiplied per component, ignoring rotation: under a parent scaled (2, 1, 1), a child
        // turned 90 degrees about z still reports x scale 2, though its own x axis is not
        // stretched.
        worldScale_ = p->worldScale_ * localScale_;
        identity_ = p->identity_ && own;
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        identity_ = own;
    }
    stale_ = false;
}

bool Transform::blending() const {
    for (const Transform* t = this; t; t = t->parent())
        if (t->blendingHere()) return true;
    return false;
}

glm::mat4 Transform::drawnLocal() const {
    if (!blendingHere()) return poseMatrix(localPosition_, localRotation_, localScale_);
    const float share = static_cast<float>(Time::stepFraction());
    // Scale is not blended. With share 0.25, a step from x 0 to x 4 draws at x 1.
    return poseMatrix(glm::mix(stepFromPosition_, localPosition_, share), glm::slerp(stepFromRotation_, localRotation_, share),
                      localScale_);
}

glm::mat4 Transform::drawnMatrix() const {
    if (!blending()) {
        refresh();
        return world_;
    }
    const Transform* p = parent();
    return p ? p->drawnMatrix() * drawnLocal() : drawnLocal();
}

Quat Transform::drawnRotation() const {
    if (!blending()) return rotation();
    const Quat local = blendingHere() ? glm::slerp(stepFromRotation_, localRotation_, static_cast<float>(Time::stepFraction())) : localRotation_;
    const Transform* p = parent();
    return p ? p->drawnRotation() * local : local;
}

std::uint64_t Transform::version() const {
    refresh();  // a later move must show as a new version
    return version_;
}

bool Transform::isIdentityInWorld() const {
    refresh();
    return identity_;
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    refresh();
    return Vec3(world_ * glm::vec4(local, 1.0f));
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    const Transform* p = parent();
    const Vec3 inParent = p ? p->inverseTransformPoint(world) : world;
    // Undoes translation, rotation and scale in the reverse order of poseMatrix: with position 10,
    // scale 2 and no rotation, 14 becomes 2.
    return (glm::inverse(localRotation_) * (inParent - localPosition_)) / localScale_;
}

Vec3 Transform::position() const {
    refresh();
    return Vec3(world_[3]);
}

Quat Transform::rotation() const {
    refresh();
    return worldRotation_;
}

Vec3 Transform::lossyScale() const {
    refresh();
    return worldScale_;
}

void Transform::setPosition(const Vec3& world) {
    const Transform* p = parent();
    // Under an identity parent the value is stored exactly as given, with no rounding from the
    // inverse.
    setLocalPosition(!p || p->isIdentityInWorld() ? world : p->inverseTransformPoint(world));
}

void Transform::setRotation(const Quat& world) {
    const Transform* p = parent();
    setLocalRotation(!p || p->isIdentityInWorld() ? world : glm::inverse(p->rotation()) * world);
}

}  // namespace pk
