#pragma once
#include "platform/physics/PhysicsInternal.h"

namespace pk {

// Bullet's dynamics world with exact rays against boxes. Bullet casts a ray at a convex shape
// by an iterative convex cast that works in the shape's own size: against a box of
// kilometres (a city floor) it gives up short of the surface and misses, in float precision,
// rays of a wheel a few centimetres above it. Boxes, alone or as children of a compound, are
// hit by a slab test in the box's space instead; every other shape goes the usual way.
class RayTestWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void rayTest(const btVector3& from, const btVector3& to, RayResultCallback& result) const override;

    // Where the segment from -> to (in world space) first meets a box of half extents `half`
    // posed at `pose`: the fraction along the segment and the face's world normal. A segment
    // that starts inside meets it at 0, against its direction.
    static bool rayBox(const btTransform& pose, const btVector3& half, const btVector3& from, const btVector3& to,
                       btScalar& fraction, btVector3& normal);
};

}  // namespace pk
