#pragma once
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/ShaderProgram.h"
#include "platform/ui/Color.h"

namespace pk {

class Engine;

// One box of the world to draw: its world matrix (a unit cube scaled to size) and colour.
struct WorldBox {
    glm::mat4 model{1.0f};
    Color color;
};

// The 3D world: a sky with fog towards the horizon, a sun with a shadow map, hemisphere
// ambient light, flat-shaded low-poly shapes drawn instanced (one draw call per pass for
// every box of the frame). The camera is the object tagged "MainCamera".
class WorldPass {
public:
    static constexpr int kShadowSize = 2048;

    WorldPass() = default;
    ~WorldPass();
    WorldPass(const WorldPass&) = delete;
    WorldPass& operator=(const WorldPass&) = delete;

    bool init(bool desktopGl);
    // Gathers what the scene shows and draws it; the sky fills the frame when nothing does.
    void draw(Engine& engine, Vec2 screen);

    int drawCalls() const { return drawCalls_; }
    int objects() const { return static_cast<int>(boxes_.size()); }

    // What the frame would show, without GL (the benchmarks and tests read it).
    static void gather(Engine& engine, std::vector<WorldBox>& out);

private:
    void upload();

    ShaderProgram sky_, lit_, depth_;
    GLuint cube_ = 0, cubeIndices_ = 0, instances_ = 0, litVao_ = 0, skyVao_ = 0;
    GLuint shadowFbo_ = 0, shadowMap_ = 0;
    std::size_t instanceCapacity_ = 0;
    std::vector<WorldBox> boxes_;
    std::vector<float> instanceData_;
    int drawCalls_ = 0;
};

}  // namespace pk
