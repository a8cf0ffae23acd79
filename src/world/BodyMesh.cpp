/*
 * Holds a body's vertices either as a pointer to shared data or as an instance of its own, and
 * passes each new shape to the Visual on the same object. setSharedMesh and setVertices both end
 * in showShape, which sends the current shape along with rest_, the shell last given. Readers go
 * through vertices(), which prefers the body's own instance.
 */
#include "world/BodyMesh.h"

#include <algorithm>
#include <cmath>

namespace {
const BodyMesh::Vertices& emptyMesh() {
    static const BodyMesh::Vertices none;
    return none;
}
}  // namespace

void BodyMesh::setSharedMesh(std::shared_ptr<const Vertices> mesh) {
    shared_ = std::move(mesh);
    rest_ = shared_;
    own_.reset();
    showShape(shared_);
}

void BodyMesh::setVertices(Vertices vertices) {
    if (own_)
        *own_ = std::move(vertices);
    else
        own_ = std::make_shared<Vertices>(std::move(vertices));
    // Only this body's hold on the shared data ends here; rest_ still keeps the shell for
    // measuring dents.
    shared_.reset();
    showShape(own_);
}

void BodyMesh::showShape(std::shared_ptr<const Vertices> now) {
    markChanged();
    // The drawn body follows its shell: offsets from the shell it started as are its dents.
    if (pk::Visual* look = object().get<pk::Visual>()) look->setDeformation(rest_, std::move(now));
}

const BodyMesh::Vertices& BodyMesh::vertices() const {
    if (own_) return *own_;
    if (shared_) return *shared_;
    return emptyMesh();
}

// The side count n is rounded and held to at least 2, because u and v divide by n - 1: 600 gives n
// = 10 and 600 vertices, 100 gives 4 and 96. Faces repeat the vertices on their common edges.
std::shared_ptr<const BodyMesh::Vertices> BodyMesh::shell(std::size_t approxCount, const pk::Vec3& size) {
    // Six faces of n x n vertices each.
    const auto n = static_cast<std::size_t>(std::max(2.0, std::round(std::sqrt(static_cast<double>(approxCount) / 6.0))));
    auto mesh = std::make_shared<Vertices>();
    mesh->reserve(6 * n * n);
    const pk::Vec3 half = size * 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            for (std::size_t i = 0; i < n; ++i) {
                for (std::size_t j = 0; j < n; ++j) {
                    const float u = -1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(n - 1);
                    const float v = -1.0f + 2.0f * static_cast<float>(j) / static_cast<float>(n - 1);
                    pk::Vec3 p;
                    p[axis] = sign;
                    p[(axis + 1) % 3] = u;
                    p[(axis + 2) % 3] = v;
                    mesh->push_back(p * half);
                }
            }
        }
    }
    return mesh;
}

void BodyMesh::reflect(pk::Reflector<BodyMesh>& r) {
    r.field("appearance", &BodyMesh::appearance)
        .method("vertexCount", &BodyMesh::vertexCount).method("hasOwnInstance", &BodyMesh::hasOwnInstance);
}
