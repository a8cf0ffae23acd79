#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Registry.h"

class btRigidBody;

namespace pk {

class PhysicsWorld;
struct PhysicsRecord;

enum class ForceMode {
    Force,           // newtons, over the next step
    Impulse,         // newton-seconds, at once
    VelocityChange,  // metres per second, at once, whatever the mass
    Acceleration,    // metres per second squared, over the next step, whatever the mass
};

// Makes its scene object move under physics. Colliders on the object and on its children
// form the body's shape. The body's pose is the object's world pose; moving the object
// from code teleports the body at the next step. A kinematic body follows its object and
// pushes others without being pushed.
class RigidBody : public Component {
    PK_COMPONENT(RigidBody)
public:
    ~RigidBody() override;

    float mass() const { return mass_; }
    void setMass(float mass);  // must be above 0
    float drag() const { return drag_; }
    void setDrag(float linearDamping);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float angularDamping);
    // The centre of mass in the object's local space.
    Vec3 centerOfMass() const { return centerOfMass_; }
    void setCenterOfMass(const Vec3& local);

    bool isKinematic() const { return kinematic_; }
    void setKinematic(bool kinematic);
    bool freezeRotation() const { return freezeRotation_; }
    void setFreezeRotation(bool freeze);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool use);
    bool allowSleeping() const { return allowSleeping_; }
    void setAllowSleeping(bool allow);

    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;  // radians per second, world axes
    void setAngularVelocity(const Vec3& w);
    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addImpulse(const Vec3& impulse) { addForce(impulse, ForceMode::Impulse); }
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    bool isSleeping() const;
    void wakeUp();

    bool inWorld() const { return registered_; }
    // The Bullet body while in the world (null before the first world update or when out).
    btRigidBody* bulletBody() const;

    void onEnable() override;
    void onDisable() override;

    static void reflect(Reflector<RigidBody>& r);

private:
    friend class PhysicsWorld;
    void applySettings();  // pushes the flags above into the Bullet body

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    Vec3 centerOfMass_{0.0f};
    bool kinematic_ = false;
    bool freezeRotation_ = false;
    bool useGravity_ = true;
    bool allowSleeping_ = true;

    // Kept while out of the world and handed over when the body joins.
    Vec3 velocity_{0.0f};
    Vec3 angularVelocity_{0.0f};
    Vec3 pendingForce_{0.0f}, pendingTorque_{0.0f};
    Vec3 pendingImpulse_{0.0f}, pendingAngularImpulse_{0.0f};
    Vec3 pendingDeltaV_{0.0f}, pendingDeltaW_{0.0f};  // velocity changes, accelerations folded in

    PhysicsWorld* world_ = nullptr;
    bool registered_ = false;
    PhysicsRecord* record_ = nullptr;
};

}  // namespace pk
