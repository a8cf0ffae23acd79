/*
 * Finds what a ray hits by walking Bullet's broadphase and testing the shapes of each candidate
 * object. rayTest hands a Visitor to the broadphase; the visitor applies the caller's filter,
 * splits a compound into its children and passes each shape to testShape, which picks the slab
 * test or Bullet's own. Both routes end in the caller's callback, and its m_closestHitFraction is
 * the state they share: once a hit lowers it, farther ones drop out.
 */
#include "platform/physics/RayTestWorld.h"

#include <cmath>

namespace pk {

namespace {

// Tells a result which child of a compound was hit, as Bullet's own compound test does.
struct ChildResult : btCollisionWorld::RayResultCallback {
    btCollisionWorld::RayResultCallback& user;
    int child;
    ChildResult(btCollisionWorld::RayResultCallback& u, int c) : user(u), child(c) {
        // Bullet's test reads the limits and filters from the object it is given, so this one
        // starts with the caller's.
        m_closestHitFraction = u.m_closestHitFraction;
        m_collisionFilterGroup = u.m_collisionFilterGroup;
        m_collisionFilterMask = u.m_collisionFilterMask;
        m_flags = u.m_flags;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return user.needsCollision(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = -1;
        info.m_triangleIndex = child;
        // A shape that already names its own part and triangle keeps that, and the child index is
        // not passed on. The info lives on this stack frame, so a callback must copy it rather
        // than keep the pointer.
        if (!r.m_localShapeInfo) r.m_localShapeInfo = &info;
        const btScalar f = user.addSingleResult(r, normalInWorldSpace);
        // Copied back so that the rest of this child's test prunes against the hit just taken.
        m_closestHitFraction = user.m_closestHitFraction;
        return f;
    }
};

void report(btCollisionWorld::RayResultCallback& result, const btCollisionObject* object, int child, btScalar fraction,
            const btVector3& normal) {
    // On equal fractions the earlier hit stays: with the closest at 0.4, a box at 0.4 or 0.7 is
    // dropped and one at 0.25 goes on.
    if (fraction >= result.m_closestHitFraction) return;
    btCollisionWorld::LocalShapeInfo info;
    info.m_shapePart = -1;
    info.m_triangleIndex = child;
    btCollisionWorld::LocalRayResult hit(object, child >= 0 ? &info : nullptr, normal, fraction);
    // True says the normal is already in world space, so the callback must not rotate it again.
    result.addSingleResult(hit, true);
}

// One shape of an object: boxes exactly, anything else through Bullet.
void testShape(const btCollisionObject* object, const btCollisionShape* shape, const btTransform& pose, int child,
               const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& result) {
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        btScalar fraction;
        btVector3 normal;
        const auto* box = static_cast<const btBoxShape*>(shape);
        if (RayTestWorld::rayBox(pose, box->getHalfExtentsWithMargin(), from, to, fraction, normal))
            report(result, object, child, fraction, normal);
        // Returns on a miss too, so the iterative cast gets no second say on a box.
        return;
    }
    btTransform a, b;
    a.setIdentity();
    b.setIdentity();
    a.setOrigin(from);
    b.setOrigin(to);
    if (child < 0) {
        btCollisionWorld::rayTestSingle(a, b, const_cast<btCollisionObject*>(object), shape, pose, result);
        return;
    }
    ChildResult childResult(result, child);
    btCollisionWorld::rayTestSingle(a, b, const_cast<btCollisionObject*>(object), shape, pose, childResult);
}

struct Visitor : btBroadphaseRayCallback {
    btVector3 from, to;
    btCollisionWorld::RayResultCallback& result;

    Visitor(const btVector3& f, const btVector3& t, btCollisionWorld::RayResultCallback& r) : from(f), to(t), result(r) {
        btVector3 dir = to - from;
        dir.normalize();
        for (int i = 0; i < 3; ++i) {
            // A zero component gets a huge inverse in place of a division by zero; the broadphase
            // culls bounding boxes with these values.
            m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0;
        }
        // The direction has unit length, so this is the segment's length: 10 for a ray from the
        // origin to (0, 0, 10).
        m_lambda_max = dir.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        // Nothing can be nearer than fraction 0, so further candidates skip their shape tests.
        if (result.m_closestHitFraction == btScalar(0)) return false;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!result.needsCollision(const_cast<btCollisionObject*>(object)->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = object->getCollisionShape();
        const btTransform& pose = object->getWorldTransform();
        if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                testShape(object, compound->getChildShape(i), pose * compound->getChildTransform(i), i, from, to, result);
        } else {
            testShape(object, shape, pose, -1, from, to, result);
        }
        return true;
    }
};

}  // namespace

void RayTestWorld::rayTest(const btVector3& from, const btVector3& to, RayResultCallback& result) const {
    Visitor visitor(from, to, result);
    m_broadphasePairCache->rayTest(from, to, visitor);
}

// Clips the segment against the three slabs and keeps the latest entry and earliest exit. With
// half extents of 1 and a ray from z = 5 to z = -5 in the box's space, t1 is 0.6 and t2 is 0.4;
// swapped, they give enter 0.4, leave 0.6 and the normal +z. On a miss the outputs stay untouched.
bool RayTestWorld::rayBox(const btTransform& pose, const btVector3& half, const btVector3& from, const btVector3& to,
                          btScalar& fraction, btVector3& normal) {
    // In the box's space the faces are planes at +-half on each axis.
    const btTransform toLocal = pose.inverse();
    const btVector3 a = toLocal(from);
    const btVector3 d = toLocal(to) - a;
    btScalar enter = 0, leave = 1;
    int axis = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: dividing would blow up, and the ray can only hit if it
        // already runs between them.
        if (std::abs(d[i]) < btScalar(1e-12)) {
            if (a[i] < -half[i] || a[i] > half[i]) return false;
            continue;
        }
        btScalar t1 = (-half[i] - a[i]) / d[i], t2 = (half[i] - a[i]) / d[i];
        btScalar s = -1;  // entering through the face at -half
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        // Strictly greater, so a start inside the box or on its face leaves axis at -1, and a tie
        // at an edge keeps the earlier axis.
        if (t1 > enter) {
            enter = t1;
            axis = i;
            side = s;
        }
        leave = std::min(leave, t2);
        if (enter > leave) return false;
    }
    fraction = enter;
    if (axis < 0) {
        // Starts inside: met at once, pushed back along the ray.
        normal = -(to - from).normalized();
        return true;
    }
    btVector3 local(0, 0, 0);
    local[axis] = side;
    normal = pose.getBasis() * local;
    return true;
}

}  // namespace pk
