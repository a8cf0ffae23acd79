#pragma once
#include <glm/mat4x4.hpp>

#include "platform/engine/Math.h"

namespace pk {

// A turned box that hides part of the sky from the points round it: its ambient occlusion in
// closed form, the share of the cosine-weighted hemisphere over a surface its silhouette
// covers (the form factor of its faces turned towards the point). Faces below the surface's
// horizon are left out rather than clipped, so a box the horizon cuts is counted a little
// short. The car shade pass (carshade.frag) works the same out on the GPU.
struct OccluderBox {
    Vec3 centre{0.0f};
    Vec3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // unit length
    Vec3 half{0.5f};                                     // extents along them, halved

    // The unit box a shape's `model` matrix scales and turns (a turn times a scale).
    static OccluderBox of(const glm::mat4& model);

    // 0 (open sky, or the point inside the box) .. 1 (the whole hemisphere over `normal` hidden).
    float occlusion(Vec3 point, Vec3 normal) const;
    // Metres from `point` to the box (0 inside).
    float distance(Vec3 point) const;
};

}  // namespace pk
