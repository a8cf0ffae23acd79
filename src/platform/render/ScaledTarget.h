#pragma once
#include "platform/engine/Math.h"
#include "platform/render/GlApi.h"
#include "platform/render/ShaderProgram.h"

namespace pk {

// Where the world is drawn when it is drawn at less than the screen's resolution: a colour
// texture and a depth buffer of the size drawn, then scaled up over the whole screen before
// the interface is drawn on it.
class ScaledTarget {
public:
    ScaledTarget() = default;
    ~ScaledTarget();
    ScaledTarget(const ScaledTarget&) = delete;
    ScaledTarget& operator=(const ScaledTarget&) = delete;

    // Builds the scaling program; false (logged) when it does not build, and the world is
    // then always drawn at full resolution.
    bool init(bool desktopGl);
    bool usable() const { return usable_; }
    // Binds the target (made or remade at `drawn` pixels) with its viewport over it; false
    // (logged) when it cannot be made, and nothing is bound.
    bool begin(Vec2 drawn);
    // With the screen's framebuffer bound: the world's picture over the `screen`.
    void scaleUp(Vec2 screen);
    GLuint framebuffer() const { return fbo_; }

private:
    bool make(Vec2 size);
    void release();

    ShaderProgram program_;
    bool usable_ = false;
    GLuint fbo_ = 0, color_ = 0, depth_ = 0, vao_ = 0;
    Vec2 size_{0.0f};
};

}  // namespace pk
