#pragma once
#include <cstdint>
#include <functional>

#include "platform/engine/Math.h"
#include "platform/render/EnvironmentCube.h"
#include "platform/render/GlApi.h"

namespace pk {

// Draws the world round a point into an environment cube: each face through the lit shader
// into a small target, read back, the tone curve undone, and the texels no shape covered
// filled in. Done at load, a few milliseconds, never per frame.
class ProbeBake {
public:
    static constexpr float kExposure = 0.5f;  // the lit shader's exposure while baking: room above 1

    ProbeBake() = default;
    ~ProbeBake();
    ProbeBake(const ProbeBake&) = delete;
    ProbeBake& operator=(const ProbeBake&) = delete;

    // Where a world point lands on cube face `face` seen from `eye`: x and y along the face's
    // s and t (GL's cube layout), the depth from `near` to `far`.
    static glm::mat4 faceViewProj(int face, Vec3 eye, float near, float far);
    // The linear colour the lit shader wrote as `stored` at kExposure (its tone curve and
    // encoding undone; a saturated byte reads as the curve's top).
    static float linearOf(std::uint8_t stored);

    // Fills `out` (EnvironmentMap::kSize a face): `drawFace` draws the world through the
    // matrix it is given into the target bound, and `unseen` gives what a direction no shape
    // covers sees. False when the target cannot be made. `framebuffer` is bound again after.
    bool capture(Vec3 eye, float far, const std::function<void(const glm::mat4&)>& drawFace,
                 const std::function<Vec3(Vec3)>& unseen, EnvironmentCube& out, GLint framebuffer);
    // The share of the last capture's texels that a shape covered.
    float coverage() const { return coverage_; }

private:
    bool makeTarget(int size);
    GLuint framebuffer_ = 0, colour_ = 0, depth_ = 0;
    float coverage_ = 0.0f;
};

}  // namespace pk
