/*
 * Joins the engine's scene components to a Bullet dynamics world. Adding or changing a component
 * sets dirty flags, and flush() turns those into records: one compound body per RigidBody for its
 * solid colliders, and a separate Bullet object for a trigger or for a solid collider without a
 * body. A step runs flush, pushPoses, Bullet's simulation, pullPoses and then reportContacts, so
 * callbacks see settled poses. Bullet objects lead back to their records through the user pointer.
 * The raycast and sphere cast flush first too, then use those same records to turn a Bullet hit
 * into a Collider.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <span>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/RayTestWorld.h"
#include "platform/physics/RigidBody.h"

namespace pk {

namespace {

// Broadphase groups: which kinds of collision object may meet.
// Kinematic bodies (traffic) never meet each other or standing things: the broadphase drops
// those pairs by mask before any callback sees them.
constexpr int kBodyGroup = 1;           // dynamic bodies
constexpr int kStaticGroup = 2;         // static colliders
constexpr int kBodyTriggerGroup = 4;    // triggers carried by a body
constexpr int kStaticTriggerGroup = 8;  // triggers standing still
constexpr int kKinematicGroup = 16;     // kinematic bodies
// A pair survives only if each side's mask holds the other's group. Static against standing
// trigger gives 5 & 8 = 0 and is dropped; static (2) against a body's trigger (4) gives 19 & 2 and
// 5 & 4, both non-zero, and passes. No trigger mask holds a trigger group, so triggers never meet
// each other.
constexpr int kBodyMask = kBodyGroup | kStaticGroup | kBodyTriggerGroup | kStaticTriggerGroup | kKinematicGroup;
constexpr int kKinematicMask = kBodyGroup | kBodyTriggerGroup | kStaticTriggerGroup;
constexpr int kStaticMask = kBodyGroup | kBodyTriggerGroup;
constexpr int kBodyTriggerMask = kBodyGroup | kStaticGroup | kKinematicGroup;
constexpr int kStaticTriggerMask = kBodyGroup | kKinematicGroup;

// Contacts are reported once the surfaces actually meet; Bullet keeps points a little
// before and after, which gives the pair some hysteresis.
constexpr float kTouchDistance = 0.0f;

// Any object in this Bullet world with a non-null user pointer must point to a PhysicsRecord,
// because the cast cannot check it. Helpers without a user pointer come back as null.
PhysicsRecord* recordOf(const btCollisionObject* o) {
    return o ? static_cast<PhysicsRecord*>(o->getUserPointer()) : nullptr;
}

// Pairs that can never report or respond are left out before the narrow phase.
struct PairFilter : btOverlapFilterCallback {
    // Once installed, this replaces Bullet's own group and mask test, so that test has to be
    // repeated here first.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        PhysicsRecord* r0 = recordOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        PhysicsRecord* r1 = recordOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!r0 || !r1) return true;  // a foreign object (a vehicle's helper, say)
        if (r0->body && r0->body == r1->body) return false;  // a body's own parts
        const bool trigger = r0->kind == PhysicsRecord::Kind::Trigger || r1->kind == PhysicsRecord::Kind::Trigger;
        // Two solid objects matter only if at least one can be pushed; a trigger matters even when
        // neither side can.
        return trigger || r0->respondsDynamically() || r1->respondsDynamically();
    }
};

// Exact comparison is enough because the stored values are copies read from the same transform; a
// tolerance would swallow small moves made from code.
bool sameVec(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool sameQuat(const Quat& a, const Quat& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// A btTransform carries no scale, so callers hand the object's scale to buildShape separately.
btTransform poseOf(const Collider& c) {
    const Transform& t = c.object().transform();
    return btTransform(toBt(t.rotation()), toBt(t.transformPoint(c.center)));
}

// Bullet puts a body's origin at its centre of mass, not at the object's pivot. With position
// (10,0,0), no rotation, scale 2 and centre (0,0.5,0) the frame sits at (10,1,0); pullPoses
// subtracts the same offset on the way back.
btTransform frameOf(const RigidBody& b) {
    const Transform& t = b.object().transform();
    const Quat q = t.rotation();
    return btTransform(toBt(q), toBt(t.position() + q * (b.centerOfMass() * t.lossyScale())));
}

bool isLiveComponent(Component* c) { return c && c->live(); }

// Calls `f` on every live component of the collider's object and, when it belongs to a body
// on another object, of that object too. The lists are taken first, since a callback may
// add or remove components.
template <class F>
void deliver(Collider& self, const char* step, F&& f) {
    std::vector<SceneObject*> objects{&self.object()};
    // The body's object is added only when it differs from the collider's own; otherwise its
    // components would be called twice.
    if (RigidBody* b = self.attachedBody(); b && &b->object() != &self.object()) objects.push_back(&b->object());
    for (SceneObject* o : objects) {
        std::vector<Ref<Component>> targets;
        for (auto& c : o->components()) targets.emplace_back(c.get());
        for (auto& ref : targets) {
            // The reference is resolved again for each call, since an earlier callback may have
            // destroyed or disabled this component.
            Component* c = ref.get();
            if (!isLiveComponent(c)) continue;
            Engine::current().guarded(*c, step, [&] { f(*c); });
        }
    }
}

}  // namespace

// Static colliders, triggers and kinematic bodies all answer false; PairFilter needs one true side
// before two solid objects may collide.
bool PhysicsRecord::respondsDynamically() const { return kind == Kind::Body && body && !body->isKinematic(); }

namespace {
// What one step's manifolds say about a pair of colliders.
struct PairData {
    std::pair<std::uint64_t, std::uint64_t> key;  // the colliders' serials, earlier first
    Collider* a = nullptr;  // the earlier-created collider
    Collider* b = nullptr;
    bool trigger = false;
    // A pair can be listed without touching, since Bullet also keeps points whose surfaces are
    // still slightly apart.
    bool touching = false;
    // Sum of normal times applied impulse over the pair's points; the negated sum is what b
    // received.
    Vec3 impulseOnA{0.0f};
    std::vector<ContactPoint> contactsForA;  // normals towards a
};

// Solid pairs are reported on entering only; triggers also get stay and exit.
enum class ContactKind { CollisionEnter, TriggerEnter, TriggerStay, TriggerExit };
// The colliders are held by Ref because callbacks run between building the list and reading it.
// `data` points into the step's pair buffer and is null for TriggerExit, whose pair may have no
// entry there.
struct ContactEvent {
    ContactKind kind;
    Ref<Collider> a, b;
    const PairData* data;
};
}  // namespace

struct PhysicsWorld::Bullet {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Built from pointers to the four members above, so it must stay declared after them;
    // destruction in reverse order then takes the world down before the parts it uses.
    RayTestWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    // Reused every step, so reporting contacts allocates only when the world grows.
    std::vector<PairData> pairs;
    // Next step's key sets, filled by reportContacts and swapped with touching_ and overlapping_,
    // so both buffers keep their capacity.
    std::vector<PairKey> touching, overlapping;
    std::vector<ContactEvent> events;
};

PhysicsWorld::PhysicsWorld() : bt_(std::make_unique<Bullet>()) {
    bt_->world.setGravity(toBt(gravity_));
    bt_->world.getPairCache()->setOverlapFilterCallback(&bt_->filter);
    // Static colliders only move when the scene moves them; those are updated one by one.
    bt_->world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld() {
    // Components normally leave before the world goes; any still here are cut loose.
    for (Collider* c : colliders_) {
        c->registered_ = false;
        c->world_ = nullptr;
        // These point into records_, which dies with the world, so they must not outlive it.
        c->record_ = c->host_ = nullptr;
        c->owner_ = nullptr;
    }
    for (RigidBody* b : bodies_) {
        b->registered_ = false;
        b->world_ = nullptr;
        b->record_ = nullptr;
    }
    // Actions go first, while the bodies they work on still exist; then Bullet drops its pointers
    // to the objects before records_ frees them.
    for (auto& [body, action] : actions_) bt_->world.removeAction(action);
    for (auto& r : records_)
        if (r->inWorld) bt_->world.removeCollisionObject(r->object.get());
}

btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld() { return bt_->world; }

// Counts what Bullet holds right now, so additions still waiting for flush() are not included.
int PhysicsWorld::collisionObjectCount() const { return bt_->world.getNumCollisionObjects(); }

void PhysicsWorld::setGravity(const Vec3& g) {
    gravity_ = g;
    bt_->world.setGravity(toBt(g));
    // Setting the world's gravity in Bullet also overwrites that of its active bodies, so each
    // body puts its own settings back afterwards.
    for (RigidBody* b : bodies_) b->applySettings();
}

// --- registration ---------------------------------------------------------------------------

void PhysicsWorld::addCollider(Collider& c) {
    if (c.registered_) return;
    c.registered_ = true;
    c.world_ = this;
    c.dirty_ = true;
    // colliders_ stays sorted by serial even when an older collider registers late: with 3, 7 and
    // 9 present, 5 goes in before 7. The binary search in colliderWithSerial and the child order
    // of compounds rely on this.
    auto at = std::lower_bound(colliders_.begin(), colliders_.end(), &c,
                               [](Collider* a, Collider* b) { return a->serial_ < b->serial_; });
    colliders_.insert(at, &c);
    dirty_ = true;
}

void PhysicsWorld::removeCollider(Collider& c) {
    if (!c.registered_) return;
    // Must come first: the exit callbacks need the collider still registered and attached to its
    // body.
    endTriggerPairsOf(c);
    // Solid contacts are forgotten without a callback, so a collider that comes back and touches
    // again reports a new onCollisionEnter.
    std::erase_if(touching_, [&](const PairKey& k) { return k.first == c.serial_ || k.second == c.serial_; });
    if (c.record_) destroyRecord(c.record_);
    if (PhysicsRecord* host = c.host_) {
        // From here until the next flush the children list no longer matches the compound's child
        // indices. Steps and queries flush before they use those indices.
        std::erase(host->children, &c);
        host->compoundDirty = true;
        dirty_ = true;
        c.host_ = nullptr;
    }
    c.registered_ = false;
    c.owner_ = nullptr;
    std::erase(colliders_, &c);
}

void PhysicsWorld::colliderChanged(Collider& c) {
    c.dirty_ = true;
    // Forces a rebuild in flush() even where the present record would still fit; dirty_ alone only
    // looks up the owner again.
    c.shapeDirty_ = true;
    dirty_ = true;
}

void PhysicsWorld::addBody(RigidBody& b) {
    if (b.registered_) return;
    b.registered_ = true;
    b.world_ = this;
    bodies_.push_back(&b);
    markAllCollidersDirty();  // colliders below it now belong to it
}

void PhysicsWorld::removeBody(RigidBody& b) {
    if (!b.registered_) return;
    if (btRigidBody* rb = b.bulletBody()) {
        // Kept so the body starts from where it was when it comes back.
        b.velocity_ = toVec(rb->getLinearVelocity());
        // Both velocities have to be read before destroyRecord frees the Bullet body;
        // buildBodyRecord hands them to the next one.
        b.angularVelocity_ = toVec(rb->getAngularVelocity());
    }
    if (b.record_) destroyRecord(b.record_);
    for (Collider* c : colliders_) {
        if (c->owner_ == &b) c->owner_ = nullptr;
        // A trigger under this body has a record of its own that outlives the body's, so its back
        // pointer is cleared here instead of being left dangling.
        if (c->record_ && c->record_->body == &b) c->record_->body = nullptr;
    }
    b.registered_ = false;
    std::erase(bodies_, &b);
    markAllCollidersDirty();  // its colliders become static, or join a body further up
}

// Takes effect at once instead of at the next step. The rebuild takes the body out and adds it
// again, which is how a switch between kinematic and dynamic gets its new broadphase group.
// Without a record there is nothing to do, as the first build reads the current settings.
void PhysicsWorld::bodySettingsChanged(RigidBody& b) {
    if (b.record_) {
        b.record_->compoundDirty = true;
        dirty_ = true;
        flush();
    }
}

// Shapes are not marked, so a collider whose owner turns out unchanged keeps its present record or
// its place in the compound.
void PhysicsWorld::markAllCollidersDirty() {
    for (Collider* c : colliders_) c->dirty_ = true;
    dirty_ = true;
}

// The casts only succeed while the Collider or RigidBody part of the object still exists, so this
// must be called before those destructors have finished.
void PhysicsWorld::componentDestroyed(Component& component) {
    // Live components leave in their disable step; this catches any that never got there.
    if (auto* c = dynamic_cast<Collider*>(&component); c && c->registered_ && c->world_ == this) removeCollider(*c);
    if (auto* b = dynamic_cast<RigidBody*>(&component); b && b->registered_ && b->world_ == this) removeBody(*b);
}

// --- records --------------------------------------------------------------------------------

void PhysicsWorld::destroyRecord(PhysicsRecord* r) {
    // Null is allowed, since flush() passes record_ without checking. The record is erased from
    // records_ at the end, so never call this while iterating that vector.
    if (!r) return;
    if (r->kind == PhysicsRecord::Kind::Body) {
        // Actions hold the Bullet body; they go with it and their owners attach them again.
        for (auto& [body, action] : actions_)
            if (body == r->body) bt_->world.removeAction(action);
        std::erase_if(actions_, [&](auto& a) { return a.first == r->body; });
        // Hosted colliders lose their host but stay registered; flush() gives them a new one once
        // they are marked dirty.
        for (Collider* c : colliders_)
            if (c->host_ == r) c->host_ = nullptr;
        if (r->body && r->body->record_ == r) r->body->record_ = nullptr;
    } else if (r->collider && r->collider->record_ == r) {
        r->collider->record_ = nullptr;
    }
    // Bullet must let go of the object before the erase below frees it.
    if (r->inWorld) bt_->world.removeCollisionObject(r->object.get());
    r->inWorld = false;
    std::erase_if(records_, [r](auto& p) { return p.get() == r; });
}

// Creates the body with an empty compound and leaves it out of the world. The compoundDirty flag
// makes the last loop of flush() fill the shape and add it.
void PhysicsWorld::buildBodyRecord(RigidBody& b) {
    auto r = std::make_unique<PhysicsRecord>();
    r->kind = PhysicsRecord::Kind::Body;
    r->body = &b;
    r->compound = std::make_unique<btCompoundShape>(true);
    // Zero mass tells Bullet that forces and contacts must not move the body.
    btRigidBody::btRigidBodyConstructionInfo info(b.isKinematic() ? 0.0f : b.mass(), nullptr, r->compound.get());
    auto rb = std::make_unique<btRigidBody>(info);
    rb->setUserPointer(r.get());
    rb->setWorldTransform(frameOf(b));
    rb->setInterpolationWorldTransform(rb->getWorldTransform());
    if (!b.isKinematic()) {
        rb->setLinearVelocity(toBt(b.velocity_));
        // A body with frozen rotation starts without spin, whatever was saved when it last left
        // the world.
        rb->setAngularVelocity(toBt(b.freezeRotation() ? Vec3(0.0f) : b.angularVelocity_));
    }
    r->object = std::move(rb);
    r->compoundDirty = true;
    // The record sits on the heap, so this raw pointer and Bullet's user pointer stay valid when
    // the unique_ptr moves into records_ or that vector grows.
    b.record_ = r.get();
    records_.push_back(std::move(r));
}

void PhysicsWorld::rebuildCompound(PhysicsRecord& r) {
    RigidBody& b = *r.body;
    btRigidBody* rb = r.rigid();
    // Bullet fixes the group, the mask and the gravity when a body is added, so the body leaves
    // first and comes back with its new shape and settings.
    if (r.inWorld) bt_->world.removeRigidBody(rb);
    r.inWorld = false;

    auto compound = std::make_unique<btCompoundShape>(true);
    std::vector<BuiltShape> shapes;
    r.children.clear();
    const btTransform frame = frameOf(b);
    // Child poses are relative to the centre of mass frame. With the frame at (10,1,0) and a
    // collider centre at (12,1,0), both unrotated, the child sits at (2,0,0).
    const btTransform toBody = frame.inverse();
    for (Collider* c : colliders_) {
        if (c->host_ != &r) continue;
        BuiltShape s = c->buildShape(c->object().transform().lossyScale(), true);
        // A collider without a usable shape keeps its host but gets no child. If none has one, the
        // body still enters the world with an empty compound.
        if (!s.shape) continue;
        compound->addChildShape(toBody * poseOf(*c), s.shape.get());
        // Must grow in step with addChildShape, because contacts and queries turn Bullet's child
        // index back into a collider through this list.
        r.children.push_back(c);
        shapes.push_back(std::move(s));
    }
    rb->setCollisionShape(compound.get());
    r.compound = std::move(compound);  // the old one goes only after Bullet lets go of it
    // The compound only points to its child shapes; this vector owns them and must live as long as
    // the compound does.
    r.shapes = std::move(shapes);
    r.compoundDirty = false;
    // Bullet keeps one friction and one restitution per object, so the first child decides. That
    // is the earliest created one: with serial 4 at friction 0.2 and serial 9 at 0.8, the whole
    // body gets 0.2. Without children the old values stay.
    if (!r.children.empty()) {
        rb->setFriction(r.children.front()->friction);
        rb->setRestitution(r.children.front()->restitution);
    }

    rb->setWorldTransform(frame);
    rb->setInterpolationWorldTransform(frame);
    const Transform& t = b.object().transform();
    // Remembered so that the next pushPoses does not take this pose for a teleport.
    r.lastLocalPosition = t.localPosition();
    r.lastLocalRotation = t.localRotation();
    // The kinematic flag and the mass must be settled before addRigidBody, which treats static,
    // kinematic and dynamic bodies differently.
    if (b.isKinematic()) {
        rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb->setMassProps(0.0f, btVector3(0, 0, 0));
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
    } else {
        rb->setCollisionFlags(rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    r.poseVersion = t.version();
    b.applySettings();
    if (b.isKinematic())
        bt_->world.addRigidBody(rb, kKinematicGroup, kKinematicMask);
    else
        bt_->world.addRigidBody(rb, kBodyGroup, kBodyMask);
    r.inWorld = true;
    b.applySettings();  // adding resets gravity
    // Wakes the body even if it was asleep, since the new shape may no longer rest on what held it
    // up.
    rb->activate(true);
}

// When no shape can be built, no record is made and the collider is absent from Bullet until a
// later flush finds it dirty again.
void PhysicsWorld::buildOwnRecord(Collider& c) {
    BuiltShape s = c.buildShape(c.object().transform().lossyScale(), false);
    if (!s.shape) return;
    auto r = std::make_unique<PhysicsRecord>();
    r->collider = &c;
    const btTransform pose = poseOf(c);
    if (c.isTrigger) {
        r->kind = PhysicsRecord::Kind::Trigger;
        // Lets PairFilter recognise the owning body, so a trigger does not react to the solid
        // parts of the body that carries it.
        r->body = c.owner_;
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(s.shape.get());
        // No contact response makes Bullet find contacts without pushing anything; the kinematic
        // flag fits an object whose pose is set from code.
        o->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT);
        o->forceActivationState(DISABLE_DEACTIVATION);  // so it sees sleeping bodies
        o->setWorldTransform(pose);
        // The user pointer, kind and body must be in place before the object is added, as adding
        // can already run PairFilter.
        o->setUserPointer(r.get());
        r->object = std::move(o);
        bt_->world.addCollisionObject(r->object.get(), c.owner_ ? kBodyTriggerGroup : kStaticTriggerGroup,
                                      c.owner_ ? kBodyTriggerMask : kStaticTriggerMask);
    } else {
        r->kind = PhysicsRecord::Kind::Static;
        // Zero mass makes this a static body. Unlike the parts of a compound, it has friction and
        // restitution of its own.
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, s.shape.get());
        info.m_friction = c.friction;
        info.m_restitution = c.restitution;
        auto rb = std::make_unique<btRigidBody>(info);
        rb->setWorldTransform(pose);
        rb->setUserPointer(r.get());
        r->object = std::move(rb);
        bt_->world.addRigidBody(static_cast<btRigidBody*>(r->object.get()), kStaticGroup, kStaticMask);
    }
    r->inWorld = true;
    r->poseVersion = c.object().transform().version();
    r->lastWorldPosition = c.object().transform().position();
    r->lastWorldRotation = c.object().transform().rotation();
    // The record takes over the shape that Bullet points to; moving the owner does not move the
    // shape itself.
    r->shapes.push_back(std::move(s));
    c.record_ = r.get();
    records_.push_back(std::move(r));
}

void PhysicsWorld::flush() {
    if (!dirty_) return;
    dirty_ = false;
    // Bodies get their records first because the collider loop stores owner->record_ as the host.
    for (RigidBody* b : bodies_)
        if (!b->record_) buildBodyRecord(*b);

    for (Collider* c : colliders_) {
        if (!c->dirty_ && !c->shapeDirty_) continue;
        // The nearest registered body wins, starting at the collider's own object and going up
        // through its parents. A collider two levels below a body joins it unless the object
        // between them has a body too.
        RigidBody* owner = nullptr;
        for (SceneObject* o = &c->object(); o && !owner; o = o->parent())
            for (RigidBody* b : o->getAll<RigidBody>())
                if (b->registered_ && b->world_ == this) {
                    owner = b;
                    break;
                }
        c->owner_ = owner;
        const bool rebuild = c->shapeDirty_;
        // Marks the old compound dirty as well, so a collider that changes bodies disappears from
        // one and appears in the other in the same flush.
        auto leaveHost = [&] {
            if (c->host_) {
                std::erase(c->host_->children, c);
                c->host_->compoundDirty = true;
                c->host_ = nullptr;
            }
        };
        // Triggers never join a compound: Bullet sets contact response per object, so one inside
        // would either be solid or turn the whole body into a trigger.
        if (c->isTrigger) {
            leaveHost();
            // A changed owner makes the record unfit, since the body and the broadphase group were
            // fixed when it was built.
            const bool fits = c->record_ && c->record_->kind == PhysicsRecord::Kind::Trigger && c->record_->body == owner;
            if (!fits || rebuild) {
                destroyRecord(c->record_);
                buildOwnRecord(*c);
            }
        } else if (owner) {
            // A solid collider under a body exists only as a child of the compound; a static
            // record left from before would collide twice.
            destroyRecord(c->record_);
            if (c->host_ != owner->record_) {
                leaveHost();
                c->host_ = owner->record_;
                c->host_->compoundDirty = true;
            } else if (rebuild) {
                c->host_->compoundDirty = true;
            }
        } else {
            leaveHost();
            const bool fits = c->record_ && c->record_->kind == PhysicsRecord::Kind::Static;
            if (!fits || rebuild) {
                destroyRecord(c->record_);
                buildOwnRecord(*c);
            }
        }
        c->dirty_ = c->shapeDirty_ = false;
    }

    // Compounds come last, when all hosts are settled, so a body with five changed colliders is
    // rebuilt once and not five times.
    for (auto& r : records_)
        if (r->kind == PhysicsRecord::Kind::Body && r->compoundDirty) rebuildCompound(*r);
}

// --- actions --------------------------------------------------------------------------------

void PhysicsWorld::attachAction(RigidBody& body, btActionInterface& action) {
    // Actions are filed under their body so that destroyRecord can remove them with it, which
    // requires a body that is present in this world.
    if (!body.bulletBody() || body.world_ != this) {
        Log::error("PhysicsWorld: an action was attached to \"" + body.object().path() + "\", which is not in the world");
        return;
    }
    // An action attached a second time stays with its first body, even if another one is named
    // now.
    for (auto& a : actions_)
        if (a.second == &action) return;
    // Only the address is kept, so the owner must detach the action before destroying it.
    actions_.emplace_back(&body, &action);
    bt_->world.addAction(&action);
}

// An action that was never attached, or that already went with its body, is ignored.
void PhysicsWorld::detachAction(btActionInterface& action) {
    for (auto& a : actions_)
        if (a.second == &action) bt_->world.removeAction(&action);
    std::erase_if(actions_, [&](auto& a) { return a.second == &action; });
}

// --- the step -------------------------------------------------------------------------------

void PhysicsWorld::pushPoses(double dt) {
    for (auto& r : records_) {
        switch (r->kind) {
            case PhysicsRecord::Kind::Body: {
                RigidBody& b = *r->body;
                btRigidBody* rb = r->rigid();
                const Transform& t = b.object().transform();
                // Kinematic bodies follow every transform change. Dynamic ones belong to the
                // simulation and only react when their local pose differs from what was last
                // stored, so a moving parent alone does not teleport them.
                if (b.isKinematic()) {
                    if (const std::uint64_t v = t.version(); v != r->poseVersion) {
                        // The interpolation transform is left at the old pose on purpose: Bullet
                        // derives a kinematic body's velocity from the difference between the two.
                        rb->setWorldTransform(frameOf(b));
                        r->poseVersion = v;
                    }
                } else if (!sameVec(t.localPosition(), r->lastLocalPosition) || !sameQuat(t.localRotation(), r->lastLocalRotation)) {
                    // Moved from code: a teleport, velocities kept.
                    const btTransform frame = frameOf(b);
                    rb->setWorldTransform(frame);
                    // Both transforms move together, so the jump is not mistaken for motion.
                    rb->setInterpolationWorldTransform(frame);
                    rb->activate(true);
                    r->lastLocalPosition = t.localPosition();
                    r->lastLocalRotation = t.localRotation();
                }
                if (!b.isKinematic()) {
                    const bool push = b.pendingForce_ != Vec3(0.0f) || b.pendingTorque_ != Vec3(0.0f) ||
                                      b.pendingImpulse_ != Vec3(0.0f) || b.pendingAngularImpulse_ != Vec3(0.0f) ||
                                      b.pendingDeltaV_ != Vec3(0.0f) || b.pendingDeltaW_ != Vec3(0.0f);
                    // With nothing pending the body is not touched, so one that sleeps can stay
                    // asleep.
                    if (push) {
                        // Bullet clears applied forces after the step, so a force acts for this
                        // step only, while the impulses and velocity changes below alter the
                        // velocity at once.
                        rb->applyCentralForce(toBt(b.pendingForce_));
                        rb->applyTorque(toBt(b.pendingTorque_));
                        rb->applyCentralImpulse(toBt(b.pendingImpulse_));
                        rb->applyTorqueImpulse(toBt(b.pendingAngularImpulse_));
                        rb->setLinearVelocity(rb->getLinearVelocity() + toBt(b.pendingDeltaV_));
                        // setAngularVelocity ignores the angular factor, unlike applyTorque and
                        // applyTorqueImpulse, so it is applied by hand: a change of (0,3,0) with
                        // factor (1,0,1) adds nothing.
                        rb->setAngularVelocity(rb->getAngularVelocity() + toBt(b.pendingDeltaW_) * rb->getAngularFactor());
                        rb->activate(true);
                    }
                }
                // Cleared for kinematic bodies too, so pushes given to them are dropped and do not
                // pile up until they turn dynamic.
                b.pendingForce_ = b.pendingTorque_ = b.pendingImpulse_ = b.pendingAngularImpulse_ = Vec3(0.0f);
                b.pendingDeltaV_ = b.pendingDeltaW_ = Vec3(0.0f);
                // Taken after the pushes and before the solver. Contact reports need the approach
                // speed, and after the step the velocity already includes the bounce.
                r->velocityBeforeStep = toVec(rb->getLinearVelocity());
                break;
            }
            case PhysicsRecord::Kind::Static: {
                const Transform& t = r->collider->object().transform();
                const std::uint64_t v = t.version();
                // A cheap test that skips unmoved colliders; the exact comparison below then
                // catches a version that changed while the world pose did not.
                if (v == r->poseVersion) break;
                r->poseVersion = v;
                const Vec3 p = t.position();
                const Quat q = t.rotation();
                if (!sameVec(p, r->lastWorldPosition) || !sameQuat(q, r->lastWorldRotation)) {
                    r->object->setWorldTransform(poseOf(*r->collider));
                    // Needed because the constructor turned off the refresh of all bounds;
                    // otherwise the broadphase would keep looking for the collider at its old
                    // place.
                    bt_->world.updateSingleAabb(r->object.get());
                    r->lastWorldPosition = p;
                    r->lastWorldRotation = q;
                }
                break;
            }
            case PhysicsRecord::Kind::Trigger:
                // No bounds update here: triggers never deactivate, and Bullet refreshes the
                // bounds of active objects in each step.
                if (const std::uint64_t v = r->collider->object().transform().version(); v != r->poseVersion) {
                    r->object->setWorldTransform(poseOf(*r->collider));
                    r->poseVersion = v;
                }
                break;
        }
    }
    (void)dt;
}

void PhysicsWorld::pullPoses() {
    for (auto& r : records_) {
        if (r->kind != PhysicsRecord::Kind::Body) continue;
        RigidBody& b = *r->body;
        btRigidBody* rb = r->rigid();
        // A sleeping body has not moved, and a kinematic one takes its pose from the scene, so
        // neither is written back.
        if (b.isKinematic() || !rb->isActive()) continue;
        Transform& t = b.object().transform();
        const btTransform& w = rb->getWorldTransform();
        const Quat q = glm::normalize(toQuat(w.getRotation()));
        t.setRotation(q);
        // Reverses frameOf: a Bullet origin of (10,1,0) with a scaled centre of (0,1,0) gives
        // position (10,0,0).
        t.setPosition(toVec(w.getOrigin()) - q * (b.centerOfMass() * t.lossyScale()));
        // Read back from the transform, not taken from the values just set, because the conversion
        // to local space may round them and pushPoses compares exactly.
        r->lastLocalPosition = t.localPosition();
        r->lastLocalRotation = t.localRotation();
    }
}

void PhysicsWorld::run(double dt) {
    using Clock = std::chrono::steady_clock;
    const auto begin = Clock::now();
    flush();
    pushPoses(dt);
    const auto simBegin = Clock::now();
    // Zero substeps makes Bullet advance once by exactly dt, with no time carried over and no
    // interpolation, so the caller decides the step length.
    bt_->world.stepSimulation(static_cast<btScalar>(dt), 0);
    const auto simEnd = Clock::now();
    pullPoses();
    // Last, because callbacks may add, move or remove anything. Their time counts towards
    // physicsStepSeconds but not simulationSeconds.
    reportContacts();
    ++stats_.steps;
    stats_.simulationSeconds += std::chrono::duration<double>(simEnd - simBegin).count();
    stats_.physicsStepSeconds += std::chrono::duration<double>(Clock::now() - begin).count();
}

// Gathers contact points into pairs, compares them with the previous step's keys, and only then
// calls components. Everything callbacks could disturb is settled before the first call.
void PhysicsWorld::reportContacts() {
    std::vector<PairData>& now = bt_->pairs;
    // Entries from `used` onwards are leftovers of earlier steps, kept for their capacity. pairOf
    // resets an entry before use, and its reference holds only until the next call, which may grow
    // the vector.
    std::size_t used = 0;
    // Points of one pair come together (one manifold per pair of objects), so the last
    // entry is nearly always the one to add to.
    auto pairOf = [&](Collider* a, Collider* b) -> PairData& {
        const PairKey key{a->creationOrder(), b->creationOrder()};
        if (used > 0 && now[used - 1].key == key) return now[used - 1];
        if (used == now.size()) now.emplace_back();
        PairData& pd = now[used++];
        pd.key = key;
        pd.a = a;
        pd.b = b;
        pd.trigger = a->isTrigger || b->isTrigger;
        pd.touching = false;
        pd.impulseOnA = Vec3(0.0f);
        pd.contactsForA.clear();
        return pd;
    };
    btCollisionDispatcher& d = bt_->dispatcher;
    const int manifolds = d.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        // An empty manifold means that only the bounding boxes overlap.
        if (n == 0) continue;
        PhysicsRecord* r0 = recordOf(m->getBody0());
        PhysicsRecord* r1 = recordOf(m->getBody1());
        if (!r0 || !r1) continue;
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            // Only compounds have a meaningful child index; for a static collider or a trigger, -1
            // selects the record's own collider.
            Collider* c0 = r0->colliderAt(r0->kind == PhysicsRecord::Kind::Body ? p.m_index0 : -1);
            Collider* c1 = r1->colliderAt(r1->kind == PhysicsRecord::Kind::Body ? p.m_index1 : -1);
            if (!c0 || !c1 || c0 == c1) continue;
            // The earlier-created side always becomes a. If body 0 has serial 12 and body 1 has
            // serial 5, they swap and the normal is flipped to point towards 5.
            const bool swap = c0->creationOrder() > c1->creationOrder();
            PairData& pd = pairOf(swap ? c1 : c0, swap ? c0 : c1);
            const float distance = p.getDistance();
            const float applied = p.getAppliedImpulse();
            if (pd.trigger) {
                if (distance <= kTouchDistance) pd.touching = true;
                continue;
            }
            // A point that carried an impulse counts even with a small gap left: distance 0.01
            // with impulse 2 is a touch, while 0.01 with no impulse is not.
            if (distance <= kTouchDistance || applied > 0.0f) pd.touching = true;
            // The manifold's normal points from body 1 towards body 0.
            const Vec3 normal = toVec(p.m_normalWorldOnB) * (swap ? -1.0f : 1.0f);
            pd.impulseOnA += normal * applied;
            pd.contactsForA.push_back(ContactPoint{(toVec(p.getPositionWorldOnA()) + toVec(p.getPositionWorldOnB())) * 0.5f, normal});
        }
    }
    // In pair order, each pair once (its points in the order the manifolds gave them).
    std::stable_sort(now.begin(), now.begin() + std::ptrdiff_t(used),
                     [](const PairData& x, const PairData& y) { return x.key < y.key; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < used; ++i) {
        // A compound's points can alternate between children, giving entries such as (5,9),
        // (5,11), (5,9). After sorting, the two for (5,9) are neighbours and are merged into one
        // here.
        if (kept > 0 && now[kept - 1].key == now[i].key) {
            PairData& into = now[kept - 1];
            into.touching = into.touching || now[i].touching;
            into.impulseOnA += now[i].impulseOnA;
            into.contactsForA.insert(into.contactsForA.end(), now[i].contactsForA.begin(), now[i].contactsForA.end());
        } else {
            // Swapping instead of copying leaves both entries with a contact buffer to reuse next
            // step.
            if (kept != i) std::swap(now[kept], now[i]);
            ++kept;
        }
    }
    // Events hold pointers into this span, so bt_->pairs must not change until the last event has
    // been delivered.
    const auto pairs = std::span<const PairData>(now.data(), kept);
    auto findPair = [&](const PairKey& key) -> const PairData* {
        auto it = std::lower_bound(pairs.begin(), pairs.end(), key, [](const PairData& p, const PairKey& k) { return p.key < k; });
        return it != pairs.end() && it->key == key ? &*it : nullptr;
    };
    // Works because both key sets are filled in pair order, and removals keep that order.
    auto has = [](const std::vector<PairKey>& keys, const PairKey& key) {
        return std::binary_search(keys.begin(), keys.end(), key);
    };

    using Kind = ContactKind;
    // The list is taken out of bt_ while callbacks run and handed back at the end, so its memory
    // is reused.
    std::vector<ContactEvent> events = std::move(bt_->events);
    events.clear();
    std::vector<PairKey>& touching = bt_->touching;
    std::vector<PairKey>& overlapping = bt_->overlapping;
    touching.clear();
    overlapping.clear();
    for (const PairKey& key : overlapping_)
        if (const PairData* pd = findPair(key); !pd || !pd->trigger) {
            Collider* a = colliderWithSerial(key.first);
            Collider* b = colliderWithSerial(key.second);
            if (a && b) events.push_back({Kind::TriggerExit, Ref<Collider>(a), Ref<Collider>(b), nullptr});
        }
    for (const PairData& pd : pairs) {
        if (pd.trigger) {
            const bool was = has(overlapping_, pd.key);
            // Entering needs a real touch, staying needs only a remaining point. A pair that
            // touched at -0.01 and now stands at 0.005 is still inside, which prevents flicker at
            // the edge.
            if (!was && !pd.touching) continue;
            overlapping.push_back(pd.key);
            if (!was) events.push_back({Kind::TriggerEnter, pd.a, pd.b, &pd});
            // The step that enters also stays, so onTriggerEnter is followed by onTriggerStay at
            // once.
            events.push_back({Kind::TriggerStay, pd.a, pd.b, &pd});
        } else {
            const bool was = has(touching_, pd.key);
            // Kept while points remain, so a body that jitters on the surface does not report a
            // new collision each time.
            if (was || pd.touching) touching.push_back(pd.key);
            if (!was && pd.touching) events.push_back({Kind::CollisionEnter, pd.a, pd.b, &pd});
        }
    }
    // Swapped before any callback runs, so a collider removed by one is erased from the new sets
    // and not from the outdated ones.
    touching_.swap(touching);
    overlapping_.swap(overlapping);

    auto velocity = [](const Collider& c) {
        PhysicsRecord* r = c.attachedBody() ? c.attachedBody()->record_ : nullptr;
        // A collider without a body counts as standing still.
        return r ? r->velocityBeforeStep : Vec3(0.0f);
    };
    auto describe = [&](Collider& other, const Vec3& impulse, const Vec3& relative, const std::vector<ContactPoint>& points,
                        float normalSign) {
        Collision c;
        c.object = other.attachedBody() ? &other.attachedBody()->object() : &other.object();
        c.colliderObject = &other.object();
        c.impulse = impulse;
        c.relativeVelocity = relative;
        c.contacts = points;
        // The stored normals point towards a, so b's copy is negated and each receiver sees
        // normals pointing at itself.
        for (auto& p : c.contacts) p.normal *= normalSign;
        return c;
    };

    for (const ContactEvent& e : events) {
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        // A callback earlier in the list may have taken a side out of the world.
        if (!a || !b || !a->registered_ || !b->registered_) continue;
        switch (e.kind) {
            case Kind::CollisionEnter: {
                const Vec3 va = velocity(*a), vb = velocity(*b);
                // Both reports are made before the first call, since a's callback may change
                // velocities or remove a body. With va = (3,0,0) and vb = (-1,0,0), a is told
                // (4,0,0) and b (-4,0,0).
                const Collision forA = describe(*b, e.data->impulseOnA, va - vb, e.data->contactsForA, 1.0f);
                const Collision forB = describe(*a, -e.data->impulseOnA, vb - va, e.data->contactsForA, -1.0f);
                deliver(*a, "onCollisionEnter", [&](Component& c) { c.onCollisionEnter(forA); });
                if (a->registered_ && b->registered_)
                    deliver(*b, "onCollisionEnter", [&](Component& c) { c.onCollisionEnter(forB); });
                break;
            }
            case Kind::TriggerEnter:
            case Kind::TriggerStay:
            case Kind::TriggerExit: {
                const TriggerContact forA{Ref<SceneObject>(&b->object()), Ref<Component>(b)};
                const TriggerContact forB{Ref<SceneObject>(&a->object()), Ref<Component>(a)};
                auto call = [&](Component& c, const TriggerContact& t) {
                    if (e.kind == Kind::TriggerEnter) c.onTriggerEnter(t);
                    else if (e.kind == Kind::TriggerStay) c.onTriggerStay(t);
                    else c.onTriggerExit(t);
                };
                const char* step = e.kind == Kind::TriggerEnter ? "onTriggerEnter"
                                   : e.kind == Kind::TriggerStay ? "onTriggerStay" : "onTriggerExit";
                deliver(*a, step, [&](Component& c) { call(c, forA); });
                // An exit reaches b even if a's callback removed one side: the pair has already
                // left overlapping_, so removeCollider would not send it again.
                if (e.kind == Kind::TriggerExit || (a->registered_ && b->registered_))
                    deliver(*b, step, [&](Component& c) { call(c, forB); });
                break;
            }
        }
    }
    // Emptied before it is stored, so no references or pair pointers survive the step.
    events.clear();
    bt_->events = std::move(events);
}

Collider* PhysicsWorld::colliderWithSerial(std::uint64_t serial) const {
    auto at = std::lower_bound(colliders_.begin(), colliders_.end(), serial,
                               [](const Collider* c, std::uint64_t s) { return c->serial_ < s; });
    // Null when the serial belongs to no registered collider; lower_bound may stop at the next
    // higher one.
    return at != colliders_.end() && (*at)->serial_ == serial ? *at : nullptr;
}

void PhysicsWorld::endTriggerPairsOf(Collider& c) {
    std::vector<Ref<Collider>> others;
    // The pairs are erased before any callback runs, so a callback that removes the other collider
    // cannot trigger the same exit twice.
    std::erase_if(overlapping_, [&](const PairKey& k) {
        if (k.first != c.serial_ && k.second != c.serial_) return false;
        if (Collider* o = colliderWithSerial(k.first == c.serial_ ? k.second : k.first)) others.emplace_back(o);
        return true;
    });
    // Tells whether `c` still exists after a callback that may have destroyed it.
    Ref<Collider> self(&c);
    for (auto& ref : others) {
        Collider* o = ref.get();
        if (!o || !self) continue;
        const TriggerContact forSelf{Ref<SceneObject>(&o->object()), Ref<Component>(o)};
        const TriggerContact forOther{Ref<SceneObject>(&c.object()), Ref<Component>(&c)};
        // Ordered as the step would order them: the earlier-created side first.
        if (c.serial_ < o->serial_) {
            deliver(c, "onTriggerExit", [&](Component& x) { x.onTriggerExit(forSelf); });
            deliver(*o, "onTriggerExit", [&](Component& x) { x.onTriggerExit(forOther); });
        } else {
            deliver(*o, "onTriggerExit", [&](Component& x) { x.onTriggerExit(forOther); });
            deliver(c, "onTriggerExit", [&](Component& x) { x.onTriggerExit(forSelf); });
        }
    }
}

// --- queries --------------------------------------------------------------------------------

namespace {
// The collider a query touched on `object` (child `child` of a body's compound), when it
// counts: triggers only when asked for, and only objects whose layer is in the mask.
Collider* queriedCollider(const btCollisionObject* object, int child, std::uint32_t mask, bool triggers) {
    PhysicsRecord* r = recordOf(object);
    Collider* c = r ? r->colliderAt(r->kind == PhysicsRecord::Kind::Body ? child : -1) : nullptr;
    if (!c || (c->isTrigger && !triggers)) return nullptr;
    const int layer = c->object().layer;
    // Layers outside 0 to 31 have no bit, and shifting by them would be undefined, so they match
    // only the all-layers mask. Layer 5 with mask 32 gives 32 >> 5 = 1 and counts.
    const bool inMask = (layer >= 0 && layer < 32) ? ((mask >> layer) & 1u) != 0 : mask == PhysicsWorld::kAllLayers;
    return inMask ? c : nullptr;
}

// Stands in for Bullet's group and mask test, so queries reach all groups. Layers are tested
// later, per collider, because the parts of one body can lie on different layers.
bool queryMeets(btBroadphaseProxy* proxy, bool triggers) {
    PhysicsRecord* r = recordOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    return r && (triggers || r->kind != PhysicsRecord::Kind::Trigger);
}

RaycastHit hitOn(Collider& c, const Vec3& point, const Vec3& normal, float distance) {
    RaycastHit hit;
    hit.distance = distance;
    hit.point = point;
    hit.normal = glm::normalize(normal);
    hit.collider = &c;
    hit.object = c.attachedBody() ? &c.attachedBody()->object() : &c.object();
    return hit;
}

// One test covers three values: a NaN or infinity in any of them spoils the sum, and opposite
// infinities add up to NaN. Finite values so large that their sum overflows are rejected as well.
bool finite(const Vec3& v) { return std::isfinite(v.x + v.y + v.z); }
}  // namespace

std::optional<RaycastHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                std::uint32_t layerMask, bool hitTriggers) {
    const float length = glm::length(direction);
    if (!std::isfinite(length) || length <= 0.0f || !finite(origin)) {
        Log::error("PhysicsWorld.raycast: the ray needs a finite origin and a non-zero direction");
        return std::nullopt;
    }
    // Written as a negation so that NaN is turned away too; this is an empty result, not an error.
    if (!(maxDistance > 0.0f)) return std::nullopt;
    // Brings in new and changed colliders, but an existing record stays where the last step put it
    // even if its transform has moved since.
    flush();
    const float reach = std::min(maxDistance, 1.0e5f);  // Bullet needs a finite end
    const Vec3 dir = direction / length;
    const btVector3 from = toBt(origin), to = toBt(origin + dir * reach);

    struct Filter : btCollisionWorld::RayResultCallback {
        std::uint32_t mask;
        bool triggers;
        Collider* hit = nullptr;
        btVector3 normal;
        bool needsCollision(btBroadphaseProxy* proxy) const override { return queryMeets(proxy, triggers); }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& rr, bool normalInWorldSpace) override {
            const int child = rr.m_localShapeInfo ? rr.m_localShapeInfo->m_triangleIndex : -1;
            Collider* c = queriedCollider(rr.m_collisionObject, child, mask, triggers);
            // Returning the unchanged fraction ignores this collider without shortening the ray,
            // so something behind it can still be hit.
            if (!c) return m_closestHitFraction;
            m_closestHitFraction = rr.m_hitFraction;
            m_collisionObject = rr.m_collisionObject;
            hit = c;
            normal = normalInWorldSpace ? rr.m_hitNormalLocal
                                        : rr.m_collisionObject->getWorldTransform().getBasis() * rr.m_hitNormalLocal;
            return rr.m_hitFraction;
        }
    } filter;
    filter.mask = layerMask;
    filter.triggers = hitTriggers;
    bt_->world.rayTest(from, to, filter);
    if (!filter.hit) return std::nullopt;
    // The fraction is relative to the shortened ray: 0.2 of a reach of 50 is a distance of 10.
    const float distance = float(filter.m_closestHitFraction) * reach;
    return hitOn(*filter.hit, origin + dir * distance, toVec(filter.normal), distance);
}

std::optional<RaycastHit> PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                                   float maxDistance, std::uint32_t layerMask) {
    const float length = glm::length(direction);
    if (!std::isfinite(length) || length <= 0.0f || !finite(origin) || !(radius > 0.0f) || !std::isfinite(radius)) {
        Log::error("PhysicsWorld.sphereCast: the sphere needs a finite origin, a positive radius and a non-zero direction");
        return std::nullopt;
    }
    if (!(maxDistance > 0.0f)) return std::nullopt;
    flush();
    const float reach = std::min(maxDistance, 1.0e5f);
    const Vec3 dir = direction / length;
    btTransform from, to;
    from.setIdentity();
    to.setIdentity();
    from.setOrigin(toBt(origin));
    to.setOrigin(toBt(origin + dir * reach));

    struct Filter : btCollisionWorld::ConvexResultCallback {
        std::uint32_t mask;
        Collider* hit = nullptr;
        btVector3 normal, point;
        // Sphere casts never report triggers, and there is no option to ask for them.
        bool needsCollision(btBroadphaseProxy* proxy) const override { return queryMeets(proxy, false); }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& cr, bool normalInWorldSpace) override {
            const int child = cr.m_localShapeInfo ? cr.m_localShapeInfo->m_triangleIndex : -1;
            Collider* c = queriedCollider(cr.m_hitCollisionObject, child, mask, false);
            // The callback compares fractions itself, so a farther hit reported later cannot
            // replace a nearer one.
            if (!c || cr.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
            m_closestHitFraction = cr.m_hitFraction;
            hit = c;
            // Despite the field's name, Bullet gives this point in world space for convex sweeps,
            // so it needs no transform.
            point = cr.m_hitPointLocal;
            normal = normalInWorldSpace ? cr.m_hitNormalLocal
                                        : cr.m_hitCollisionObject->getWorldTransform().getBasis() * cr.m_hitNormalLocal;
            return cr.m_hitFraction;
        }
    } filter;
    filter.mask = layerMask;
    const btSphereShape sphere(radius);
    bt_->world.convexSweepTest(&sphere, from, to, filter);
    if (!filter.hit) return std::nullopt;
    // How far the sphere's centre travelled before touching. The hit point lies on the surface
    // that was met, so it is generally not origin plus direction times distance as it is for a
    // ray.
    const float distance = float(filter.m_closestHitFraction) * reach;
    return hitOn(*filter.hit, toVec(filter.point), toVec(filter.normal), distance);
}

}  // namespace pk
