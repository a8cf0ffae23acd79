#include "world/Primitives.h"

#include "platform/physics/Collider.h"

pk::SceneObject& createPrimitive(PrimitiveType type, pk::SceneObject* parent) {
    switch (type) {
        case PrimitiveType::Cylinder: {
            auto& o = pk::create("Cylinder", parent);
            auto& c = o.add<pk::CapsuleCollider>();
            c.radius = 0.5f;
            c.height = 2.0f;
            return o;
        }
        case PrimitiveType::Plane:
            break;
    }
    auto& o = pk::create("Plane", parent);
    auto& m = o.add<pk::MeshCollider>();
    m.vertices = {{-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}, {-5.0f, 0.0f, 5.0f}};
    m.indices = {0, 2, 1, 0, 3, 2};
    return o;
}
