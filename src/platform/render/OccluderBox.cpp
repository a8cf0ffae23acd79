#include "platform/render/OccluderBox.h"

#include <algorithm>
#include <cmath>

namespace pk {

namespace {

constexpr float kTwoPi = 6.28318531f;

// One edge's share of a polygon's form factor (Lambert): the angle it spans times the
// normal's part along the plane through it and the point.
float edge(Vec3 a, Vec3 b, Vec3 normal) {
    const Vec3 c = glm::cross(a, b);
    const float s = glm::length(c);
    if (s < 1e-7f) return 0.0f;  // the point on the edge's line
    const float theta = std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f));
    return theta / s * glm::dot(c, normal);
}

}  // namespace

OccluderBox OccluderBox::of(const glm::mat4& model) {
    OccluderBox box;
    box.centre = Vec3(model[3]);
    for (int i = 0; i < 3; ++i) {
        const Vec3 column(model[i]);
        const float length = glm::length(column);
        box.axis[i] = length > 1e-6f ? column / length : Vec3(i == 0, i == 1, i == 2);
        box.half[i] = length * 0.5f;
    }
    return box;
}

float OccluderBox::distance(Vec3 point) const {
    const Vec3 d = point - centre;
    const Vec3 local(glm::dot(d, axis[0]), glm::dot(d, axis[1]), glm::dot(d, axis[2]));
    return glm::length(glm::max(glm::abs(local) - half, Vec3(0.0f)));
}

float OccluderBox::occlusion(Vec3 point, Vec3 normal) const {
    const Vec3 d = point - centre;
    const Vec3 p(glm::dot(d, axis[0]), glm::dot(d, axis[1]), glm::dot(d, axis[2]));
    const Vec3 n(glm::dot(normal, axis[0]), glm::dot(normal, axis[1]), glm::dot(normal, axis[2]));
    float hidden = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(p[i]) <= half[i]) continue;  // neither face across this axis is turned to the point
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        const float side = p[i] > 0.0f ? 1.0f : -1.0f;
        // The face's corners, anticlockwise seen from outside, as directions from the point.
        Vec3 corner[4];
        const float js[4] = {-1, 1, 1, -1}, ks[4] = {-1, -1, 1, 1};
        for (int c = 0; c < 4; ++c) {
            Vec3 at;
            at[i] = side * half[i];
            at[j] = js[c] * half[j] * side;
            at[k] = ks[c] * half[k];
            corner[c] = glm::normalize(at - p);
        }
        float sum = 0.0f;
        for (int c = 0; c < 4; ++c) sum += edge(corner[c], corner[(c + 1) % 4], n);
        // A face below the horizon counts as hiding nothing.
        hidden += std::max(-sum / kTwoPi, 0.0f);
    }
    const float out = std::clamp(hidden, 0.0f, 1.0f);
    return std::isfinite(out) ? out : 0.0f;
}

}  // namespace pk
