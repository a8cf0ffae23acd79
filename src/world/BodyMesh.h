#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "platform/visual/Visual.h"

// The vertex array of a body part's mesh. Bodies built from the same mesh share its data
// until one is written; from then on that body has a mesh instance of its own, so dents on
// one car never show on another. Every write marks it changed and hands the shape to the
// Visual beside it, so the drawn body shows the dents.
class BodyMesh : public pk::Component {
    PK_COMPONENT(BodyMesh)
public:
    using Vertices = std::vector<pk::Vec3>;

    std::string appearance;  // the body art's name; drawn by the presentation layer

    // The mesh data this body starts from (shared, never written through this body).
    void setSharedMesh(std::shared_ptr<const Vertices> mesh);
    void setVertices(Vertices vertices);  // becomes this body's own instance

    const Vertices& vertices() const;
    std::size_t vertexCount() const { return vertices().size(); }
    // The body writes into its own instance (no shared data left behind it).
    bool hasOwnInstance() const { return own_ != nullptr; }

    // A box-like closed grid of about `approxCount` vertices spanning `size`, centred on the
    // origin: a stand-in body shell for the scene data and the benchmark.
    static std::shared_ptr<const Vertices> shell(std::size_t approxCount, const pk::Vec3& size);

    static void reflect(pk::Reflector<BodyMesh>& r);

private:
    void showShape(std::shared_ptr<const Vertices> now);

    std::shared_ptr<const Vertices> rest_;  // the shell it was given, before any dent
    std::shared_ptr<const Vertices> shared_;
    std::shared_ptr<Vertices> own_;
};
