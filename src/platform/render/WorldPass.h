#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/ShaderProgram.h"
#include "platform/ui/Color.h"
#include "platform/visual/Visual.h"

namespace pk {

class Component;
class Engine;

// One shape of the world to draw: its mesh kind, world matrix (the unit mesh scaled to the
// visual's size), colour, the light it gives off and its surface.
struct WorldInstance {
    glm::mat4 model{1.0f};
    Color color;
    Color glow;  // rgb: emissive light; a: the surface kind
    MeshKind mesh = MeshKind::Box;
    bool translucent = false;
    bool castsShadow = true;
};

// The 3D world: a sky with fog towards the horizon, a sun with a shadow map, hemisphere
// ambient light, flat-shaded low-poly shapes from every visual component, drawn instanced:
// one draw call per mesh kind and pass. The camera is the object tagged "MainCamera".
class WorldPass {
public:
    static constexpr int kShadowSize = 2048;

    WorldPass() = default;
    ~WorldPass();
    WorldPass(const WorldPass&) = delete;
    WorldPass& operator=(const WorldPass&) = delete;

    bool init(bool desktopGl);
    void draw(Engine& engine, Vec2 screen);
    void forget(const Component& component) { cache_.erase(&component); }

    int drawCalls() const { return drawCalls_; }
    int objects() const { return static_cast<int>(instances_.size()); }

    // What the frame shows, without GL; a shape is worked out again only when its visual or
    // its transform was marked changed since the last frame.
    void gather(Engine& engine);
    const std::vector<WorldInstance>& instances() const { return instances_; }

private:
    struct Cached {
        std::uint64_t visualVersion = ~0ull;
        std::uint64_t transformVersion = ~0ull;
        WorldInstance instance;
    };
    struct MeshBuffers {
        GLuint vao = 0, vertices = 0, indices = 0;
        GLsizei count = 0;
    };
    void upload();
    void drawBatches(bool translucent, bool shadowPass);

    ShaderProgram sky_, lit_, depth_;
    MeshBuffers meshes_[kMeshKinds];
    GLuint instanceBuffer_ = 0, skyVao_ = 0;
    GLuint shadowFbo_ = 0, shadowMap_ = 0;
    std::size_t instanceCapacity_ = 0;
    std::unordered_map<const Component*, Cached> cache_;
    std::vector<WorldInstance> instances_;  // sorted: opaque first, each by mesh kind
    struct Batch {
        MeshKind mesh;
        bool translucent;
        bool castsShadow;
        std::size_t first, count;
    };
    std::vector<Batch> batches_;
    std::vector<float> instanceData_;
    int drawCalls_ = 0;
};

}  // namespace pk
