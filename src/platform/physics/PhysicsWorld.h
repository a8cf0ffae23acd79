#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/engine/Contacts.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

class btDiscreteDynamicsWorld;
class btActionInterface;

namespace pk {

class Collider;
class RigidBody;
struct PhysicsRecord;

struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;
    Ref<SceneObject> object;  // the hit body's object, else the hit collider's
    Ref<Collider> collider;
};

// Where the time of the physics steps goes: inside Bullet's stepSimulation, and in the
// whole physicsStep (pose sync, contact reports and callbacks included).
struct PhysicsStats {
    std::int64_t steps = 0;
    double simulationSeconds = 0.0;
    double physicsStepSeconds = 0.0;
};

// One Bullet dynamics world per engine. Each physics step (after every fixedUpdate) it
// brings the world up to date with the scene (new, changed and removed colliders and
// bodies, kinematic and moved poses), steps Bullet once by the fixed step, writes the
// moving bodies' poses back into their objects, then reports contacts:
//   - onCollisionEnter once when two colliders start touching, to the components of both
//     colliders' objects and of their bodies' objects (when those differ). Each side is told
//     about the other; the impulse is the one that pushed the receiver, and contact normals
//     point towards the receiver.
//   - onTriggerEnter when an overlap with a trigger begins, onTriggerStay every step it lasts
//     (the first one included), onTriggerExit when it ends or a side leaves the world.
//     Two triggers do not report each other, nor two colliders without a moving body.
// Reports go out in the colliders' creation order; only live components receive them.
class PhysicsWorld : public EngineSystem {
public:
    static constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;

    PhysicsWorld();
    ~PhysicsWorld() override;

    // The current engine's world (one of the standard systems).
    static PhysicsWorld& current() { return Engine::current().system<PhysicsWorld>(); }

    void run(double dt) override;  // the physics step
    void componentDestroyed(Component& component) override;

    Vec3 gravity() const { return gravity_; }
    void setGravity(const Vec3& g);

    // The nearest collider along the ray within maxDistance whose object's layer is in the
    // mask. Triggers are skipped unless asked for. A zero direction is logged and misses.
    std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction,
                                      float maxDistance = std::numeric_limits<float>::infinity(),
                                      std::uint32_t layerMask = kAllLayers, bool hitTriggers = false);
    // A sphere of `radius` swept from `origin` along `direction`: the first collider it
    // touches within maxDistance (layers as for raycast, triggers never). `distance` is how
    // far the sphere's centre travelled; `point` is where it touched. A sphere that starts
    // touching something reports it at distance 0.
    std::optional<RaycastHit> sphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                         float maxDistance = std::numeric_limits<float>::infinity(),
                                         std::uint32_t layerMask = kAllLayers);

    const PhysicsStats& stats() const { return stats_; }
    void resetStats() { stats_ = {}; }
    // Collision objects now in the Bullet world (bodies, static colliders, triggers).
    int collisionObjectCount() const;

    // Applies pending scene changes now (the step does it too).
    void flush();

    // For packages built on Bullet (the vehicle): the world, and actions that live as long
    // as a body is in the world.
    btDiscreteDynamicsWorld& bulletWorld();
    void attachAction(RigidBody& body, btActionInterface& action);
    void detachAction(btActionInterface& action);

private:
    friend class Collider;
    friend class RigidBody;
    struct Bullet;
    using PairKey = std::pair<std::uint64_t, std::uint64_t>;

    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void colliderChanged(Collider& c);
    void addBody(RigidBody& b);
    void removeBody(RigidBody& b);
    void bodySettingsChanged(RigidBody& b);

    void markAllCollidersDirty();
    void destroyRecord(PhysicsRecord* r);
    void buildBodyRecord(RigidBody& b);
    void rebuildCompound(PhysicsRecord& r);
    void buildOwnRecord(Collider& c);
    void readdToWorld(PhysicsRecord& r);
    void pushPoses(double dt);
    void pullPoses();
    void reportContacts();
    void endTriggerPairsOf(Collider& c);
    Collider* colliderWithSerial(std::uint64_t serial) const;  // nullptr once unregistered

    std::unique_ptr<Bullet> bt_;
    Vec3 gravity_{0.0f, -9.81f, 0.0f};
    std::vector<Collider*> colliders_;  // registered, by creation order (so by serial)
    std::vector<RigidBody*> bodies_;    // registered, by registration order
    std::vector<std::unique_ptr<PhysicsRecord>> records_;
    bool dirty_ = false;
    std::vector<PairKey> touching_;     // collision pairs in contact after the last step, sorted
    std::vector<PairKey> overlapping_;  // trigger pairs overlapping after the last step, sorted
    std::vector<std::pair<RigidBody*, btActionInterface*>> actions_;
    PhysicsStats stats_;
};

}  // namespace pk
