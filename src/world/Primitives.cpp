/*
 * Builds one scene object per call, collider first and visual after it; the cylinder returns from
 * inside its case, while the plane breaks out of the switch to the code below.
 */
#include "world/Primitives.h"

#include "platform/physics/Collider.h"
#include "platform/visual/Visual.h"

pk::SceneObject& createPrimitive(PrimitiveType type, pk::SceneObject* parent) {
    switch (type) {
        case PrimitiveType::Cylinder: {
            auto& o = pk::create("Cylinder", parent);
            auto& c = o.add<pk::CapsuleCollider>();
            c.radius = 0.5f;
            c.height = 2.0f;
            o.add<pk::Visual>(pk::MeshKind::Cylinder, pk::Vec3(1.0f, 2.0f, 1.0f), pk::Material{});
            return o;
        }
        case PrimitiveType::Plane:
            break;
    }
    auto& o = pk::create("Plane", parent);
    auto& m = o.add<pk::MeshCollider>();
    m.vertices = {{-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}, {-5.0f, 0.0f, 5.0f}};
    // Both triangles wind so that their edges' cross product points up: (10, 0, 10) x (10, 0, 0)
    // gives (0, 100, 0).
    m.indices = {0, 2, 1, 0, 3, 2};
    // Stock shapes come in the default material, as plain as their colliders.
    o.add<pk::Visual>(pk::MeshKind::Box, pk::Vec3(10.0f, 0.02f, 10.0f), pk::Material{}, pk::Vec3(0.0f, -0.01f, 0.0f));
    return o;
}
