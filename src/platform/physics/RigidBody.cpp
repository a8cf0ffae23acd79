/*
 * Holds a body's settings and motion on the component and passes them to its Bullet body whenever
 * there is one. Setters store the value first, then push it through applySettings, or call the
 * world's bodySettingsChanged where mass centre or kinematic state changes. Forces and torques
 * only add to pending sums. Enabling joins the current world; disabling or destruction leaves it.
 */
#include "platform/physics/RigidBody.h"

#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"

namespace pk {

namespace {
// False if a component is NaN or infinite; one such value in the solver would spread to whatever
// the body touches.
bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

RigidBody::~RigidBody() {
    // The world lists its bodies by raw pointer, so one still registered has to leave before its
    // memory goes.
    if (registered_ && world_) world_->removeBody(*this);
}

btRigidBody* RigidBody::bulletBody() const { return record_ ? record_->rigid() : nullptr; }

void RigidBody::onEnable() { PhysicsWorld::current().addBody(*this); }

void RigidBody::onDisable() {
    if (registered_ && world_) world_->removeBody(*this);
}

void RigidBody::setMass(float mass) {
    // Written as a negated comparison so that NaN is refused as well; the old mass stays in force.
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        Log::error("RigidBody on \"" + object().path() + "\": mass must be above 0 (got " + std::to_string(mass) + ")");
        return;
    }
    mass_ = mass;
    applySettings();
}

void RigidBody::setDrag(float d) {
    // With 0.0f as the first argument, NaN compares false and becomes 0, as negative values do.
    // There is no upper limit here: drag() can return 2.5 while Bullet is given 1.
    drag_ = std::max(0.0f, d);
    applySettings();
}

void RigidBody::setAngularDrag(float d) {
    angularDrag_ = std::max(0.0f, d);
    applySettings();
}

void RigidBody::setCenterOfMass(const Vec3& local) {
    if (!finite(local)) return;
    centerOfMass_ = local;
    if (registered_ && world_) world_->bodySettingsChanged(*this);  // the compound's offsets change
}

void RigidBody::setKinematic(bool k) {
    // Setting the same value again must not trouble the world. A real change goes through it
    // because applySettings does not touch Bullet's kinematic flag.
    if (k == kinematic_) return;
    kinematic_ = k;
    if (registered_ && world_) world_->bodySettingsChanged(*this);
}

void RigidBody::setFreezeRotation(bool f) {
    freezeRotation_ = f;
    applySettings();
}

void RigidBody::setUseGravity(bool g) {
    useGravity_ = g;
    applySettings();
}

void RigidBody::setAllowSleeping(bool a) {
    allowSleeping_ = a;
    applySettings();
}

// Pushes the whole set from the fields each time, so the order of setter calls does not matter.
// Without a Bullet body it does nothing and the fields keep the values.
void RigidBody::applySettings() {
    btRigidBody* b = bulletBody();
    if (!b) return;
    if (!kinematic_) {
        btVector3 inertia(0, 0, 0);
        b->getCollisionShape()->calculateLocalInertia(mass_, inertia);
        // Bullet takes zero inertia as infinite, and torque could not turn the body. A mass of 10
        // gives 1 on each axis here.
        if (inertia.isZero()) inertia = btVector3(1, 1, 1) * mass_ * 0.1f;  // a body with no shape
        b->setMassProps(mass_, inertia);
        b->updateInertiaTensor();
    }
    b->setDamping(std::min(drag_, 1.0f), std::min(angularDrag_, 1.0f));
    b->setAngularFactor(freezeRotation_ ? 0.0f : 1.0f);
    // The zero factor only stops new spin; what the body already has must be cleared.
    if (freezeRotation_) b->setAngularVelocity(btVector3(0, 0, 0));
    if (useGravity_) {
        b->setFlags(b->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        b->setGravity(toBt(world_ ? world_->gravity() : Vec3(0, -9.81f, 0)));
    } else {
        // Without this flag Bullet would overwrite the zero with the world's gravity when the body
        // is added or that gravity changes.
        b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b->setGravity(btVector3(0, 0, 0));
    }
    if (kinematic_ || !allowSleeping_) {
        b->forceActivationState(DISABLE_DEACTIVATION);
    } else if (b->getActivationState() == DISABLE_DEACTIVATION) {
        // Forced, because setActivationState will not leave DISABLE_DEACTIVATION. Other states are
        // left alone, so changing the drag does not wake a sleeper.
        b->forceActivationState(ACTIVE_TAG);
        b->setDeactivationTime(0);
    }
}

Vec3 RigidBody::velocity() const {
    if (btRigidBody* b = bulletBody()) return toVec(b->getLinearVelocity());
    return velocity_;
}

void RigidBody::setVelocity(const Vec3& v) {
    if (!finite(v)) {
        Log::error("RigidBody on \"" + object().path() + "\": velocity is not a number; ignored");
        return;
    }
    velocity_ = v;
    // A kinematic body only stores the value; velocity() still reads Bullet's while a Bullet body
    // exists.
    if (btRigidBody* b = bulletBody(); b && !kinematic_) {
        b->setLinearVelocity(toBt(v));
        // Bullet does not move a sleeping body, whatever its velocity. Setting zero lets it sleep
        // on.
        if (v != Vec3(0.0f)) b->activate(true);
    }
}

Vec3 RigidBody::angularVelocity() const {
    if (btRigidBody* b = bulletBody()) return toVec(b->getAngularVelocity());
    return angularVelocity_;
}

void RigidBody::setAngularVelocity(const Vec3& w) {
    if (!finite(w)) {
        Log::error("RigidBody on \"" + object().path() + "\": angular velocity is not a number; ignored");
        return;
    }
    angularVelocity_ = freezeRotation_ ? Vec3(0.0f) : w;
    if (btRigidBody* b = bulletBody(); b && !kinematic_) {
        b->setAngularVelocity(toBt(angularVelocity_));
        if (w != Vec3(0.0f)) b->activate(true);
    }
}

void RigidBody::addForce(const Vec3& f, ForceMode mode) {
    if (!finite(f)) {
        Log::error("RigidBody on \"" + object().path() + "\": force is not a number; ignored");
        return;
    }
    // Gathered here and handed to Bullet just before the step, so it does not matter whether
    // the body has joined the world yet.
    switch (mode) {
        case ForceMode::Force: pendingForce_ += f; break;
        case ForceMode::Impulse: pendingImpulse_ += f; break;
        case ForceMode::VelocityChange: pendingDeltaV_ += f; break;
        // Uses the mass at the time of the call: 3 m/s² on 2 kg adds 6 N, and a later setMass does
        // not rescale it.
        case ForceMode::Acceleration: pendingForce_ += f * mass_; break;
    }
}

void RigidBody::addTorque(const Vec3& t, ForceMode mode) {
    if (!finite(t)) {
        Log::error("RigidBody on \"" + object().path() + "\": torque is not a number; ignored");
        return;
    }
    switch (mode) {
        case ForceMode::Force: pendingTorque_ += t; break;
        case ForceMode::Impulse: pendingAngularImpulse_ += t; break;
        case ForceMode::VelocityChange: pendingDeltaW_ += t; break;
        // Becomes a change of spin over one step, which needs no inertia: with a step of 0.02 s, 5
        // rad/s² would add 0.1 rad/s.
        case ForceMode::Acceleration: pendingDeltaW_ += t * float(Time::kFixedStep); break;
    }
}

bool RigidBody::isSleeping() const {
    btRigidBody* b = bulletBody();
    return b && !kinematic_ && !b->isActive();
}

void RigidBody::wakeUp() {
    // A body barred from sleeping keeps that state, since this call does not override
    // DISABLE_DEACTIVATION.
    if (btRigidBody* b = bulletBody()) b->activate(true);
}

void RigidBody::reflect(Reflector<RigidBody>& r) {
    r.method("setKinematic", &RigidBody::setKinematic)
        .method("setFreezeRotation", &RigidBody::setFreezeRotation)
        .method("setUseGravity", &RigidBody::setUseGravity)
        .method("setMass", &RigidBody::setMass)
        .method("wakeUp", &RigidBody::wakeUp)
        .method("isKinematic", &RigidBody::isKinematic)
        .method("mass", &RigidBody::mass);
}

}  // namespace pk
