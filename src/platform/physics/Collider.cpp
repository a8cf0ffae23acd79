/*
 * Registers colliders with the physics world as they are enabled and disabled, and builds the
 * Bullet shape for each kind. Every buildShape() works the object's scale into the dimensions or
 * vertices themselves, checks the outcome, and returns an empty BuiltShape after logging when the
 * geometry is unusable.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"

namespace pk {

namespace {
// Atomic, so colliders constructed on different threads still get distinct serials.
std::atomic<std::uint64_t> nextSerial{1};

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Bullet keeps a margin inside box and hull shapes; thin shapes need a thinner one.
float marginFor(float smallestHalfExtent) { return std::clamp(smallestHalfExtent * 0.5f, 0.001f, 0.04f); }

std::string where(const Collider& c) { return "\"" + c.object().path() + "\""; }
}  // namespace

Collider::Collider() : serial_(nextSerial++) {}

Collider::~Collider() {
    // Removal goes to the world kept in world_, not to PhysicsWorld::current(), which may be a
    // different one by now.
    if (registered_ && world_) world_->removeCollider(*this);
}

void Collider::markChanged() {
    if (registered_ && world_) world_->colliderChanged(*this);
}

void Collider::onEnable() {
    PhysicsWorld::current().addCollider(*this);
}

void Collider::onDisable() {
    if (registered_ && world_) world_->removeCollider(*this);
}

BuiltShape BoxCollider::buildShape(const Vec3& scale, bool) const {
    const Vec3 half = glm::abs(size * scale) * 0.5f;
    // The finite test is needed besides the comparisons, because NaN <= 0 is false and would slip
    // through.
    if (!finite(half) || half.x <= 0.0f || half.y <= 0.0f || half.z <= 0.0f) {
        Log::error("BoxCollider on " + where(*this) + " has an empty or invalid size; it collides with nothing");
        return {};
    }
    BuiltShape b;
    auto box = std::make_unique<btBoxShape>(toBt(half));
    // The thinnest side decides: a smallest half extent of 0.05 gives a margin of 0.025, and from
    // 0.08 upwards it stays at 0.04.
    box->setMargin(marginFor(std::min({half.x, half.y, half.z})));
    b.shape = std::move(box);
    return b;
}

BuiltShape SphereCollider::buildShape(const Vec3& scale, bool) const {
    const Vec3 s = glm::abs(scale);
    // A sphere cannot stretch, so the largest scale component wins: radius 0.5 under scale (1, 3,
    // 2) becomes 1.5.
    const float r = radius * std::max({s.x, s.y, s.z});
    if (!std::isfinite(r) || r <= 0.0f) {
        Log::error("SphereCollider on " + where(*this) + " has an invalid radius; it collides with nothing");
        return {};
    }
    BuiltShape b;
    b.shape = std::make_unique<btSphereShape>(r);
    return b;
}

BuiltShape CapsuleCollider::buildShape(const Vec3& scale, bool) const {
    const Vec3 s = glm::abs(scale);
    // Used as a vector index, so Axis must number X, Y and Z as 0, 1 and 2; the modulo below then
    // picks the two other axes.
    const int a = static_cast<int>(axis);
    const float along = s[a];
    const float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
    const float r = radius * across;
    const float h = height * along;
    if (!std::isfinite(r) || !std::isfinite(h) || r <= 0.0f) {
        Log::error("CapsuleCollider on " + where(*this) + " has an invalid size; it collides with nothing");
        return {};
    }
    // Bullet takes the length between the cap centres, while height includes both caps. On the Y
    // axis, radius 0.5 and height 2 under scale (2, 3, 1) give r = 1, h = 6 and a cylinder of 4.
    const float cylinder = std::max(0.0f, h - 2.0f * r);  // a short capsule is a sphere
    BuiltShape b;
    switch (axis) {
        case Axis::X: b.shape = std::make_unique<btCapsuleShapeX>(r, cylinder); break;
        case Axis::Y: b.shape = std::make_unique<btCapsuleShape>(r, cylinder); break;
        case Axis::Z: b.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder); break;
    }
    return b;
}

BuiltShape MeshCollider::buildShape(const Vec3& scale, bool onDynamicBody) const {
    if (vertices.empty()) {
        Log::error("MeshCollider on " + where(*this) + " has no vertices; it collides with nothing");
        return {};
    }
    for (const Vec3& v : vertices)
        if (!finite(v)) {
            Log::error("MeshCollider on " + where(*this) + " has a vertex that is not a number; it collides with nothing");
            return {};
        }
    bool hull = convex;
    // Bullet's triangle mesh shape is meant for static geometry, so a moving body gets the hull
    // even when convex is off.
    if (!hull && onDynamicBody) {
        Log::info("MeshCollider on " + where(*this) + " is on a moving body; using its convex hull");
        hull = true;
    }
    BuiltShape b;
    if (hull) {
        auto shape = std::make_unique<btConvexHullShape>();
        // Passing false puts off the bounding box update, which recalcLocalAabb() then does once
        // for all points. The hull ignores indices, so they are not checked on this path.
        for (const Vec3& v : vertices) shape->addPoint(toBt(v * scale), false);
        shape->recalcLocalAabb();
        shape->setMargin(0.01f);
        b.shape = std::move(shape);
        return b;
    }
    if (indices.size() < 3 || indices.size() % 3 != 0) {
        Log::error("MeshCollider on " + where(*this) + " needs three indices per triangle (has " +
                   std::to_string(indices.size()) + "); it collides with nothing");
        return {};
    }
    const int n = static_cast<int>(vertices.size());
    // Checked before any triangle is built, because the loop below indexes vertices without a
    // bounds test; 4 vertices allow indices 0 to 3.
    for (int i : indices)
        if (i < 0 || i >= n) {
            Log::error("MeshCollider on " + where(*this) + " has index " + std::to_string(i) + " outside its " +
                       std::to_string(n) + " vertices; it collides with nothing");
            return {};
        }
    // The shape refers to this triangle data without copying or owning it, so both travel in
    // BuiltShape and the mesh must outlive the shape.
    b.mesh = std::make_unique<btTriangleMesh>();
    // Six indices give two triangles, starting at t = 0 and t = 3; the false argument skips the
    // search for duplicate vertices.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3)
        b.mesh->addTriangle(toBt(vertices[indices[t]] * scale), toBt(vertices[indices[t + 1]] * scale),
                            toBt(vertices[indices[t + 2]] * scale), false);
    b.shape = std::make_unique<btBvhTriangleMeshShape>(b.mesh.get(), true);
    return b;
}

}  // namespace pk
