#include "world/GuidePath.h"

#include <cmath>

namespace {
// Below this the path is a straight line to well past any distance drawn.
constexpr float kStraight = 1e-5f;
}

float GuidePath::curvature(float wheelbase, float steerDegrees) {
    if (!(wheelbase > 0.0f) || !std::isfinite(steerDegrees)) return 0.0f;
    return std::tan(glm::radians(steerDegrees)) / wheelbase;
}

float GuidePath::curvatureOf(float wheelbase, const std::vector<Vec2>& wheels) {
    if (wheels.empty() || !(wheelbase > 0.0f)) return 0.0f;
    // Each wheel's centre lies at x + wheelbase / tan(angle) along the rear axle's line; the
    // bicycle's centre is their mean. Near straight ahead a centre runs off to infinity, so
    // there the curvatures are averaged instead (the two agree as the turn opens out).
    float centres = 0.0f, curvatures = 0.0f;
    bool finite = true;
    int sign = 0;
    for (const Vec2& w : wheels) {
        const float t = std::tan(glm::radians(w.y));
        const float denominator = w.x * t + wheelbase;
        const float k = std::isfinite(t) && std::abs(denominator) > kStraight ? t / denominator : 0.0f;
        curvatures += k;
        const int s = (k > kStraight) - (k < -kStraight);
        if (s == 0 || (sign != 0 && s != sign)) finite = false;
        sign = s;
        if (finite) centres += 1.0f / k;
    }
    const float n = static_cast<float>(wheels.size());
    return finite ? n / centres : curvatures / n;
}

GuidePath::Vec2 GuidePath::moved(const Geometry& g, float k, Vec2 p, float travel) {
    if (std::abs(k) < kStraight) return Vec2(p.x, p.y + travel);
    const Vec2 centre(1.0f / k, g.rearAxleZ);
    const Vec2 d = p - centre;
    const float a = headingAfter(k, travel), c = std::cos(a), s = std::sin(a);
    // A turn to the right about the up axis: +z towards +x.
    return centre + Vec2(d.x * c + d.y * s, -d.x * s + d.y * c);
}

GuidePath::Strip GuidePath::strip(const Geometry& g, float k, float length, int steps, bool backwards) {
    Strip out;
    if (steps < 1 || !(length > 0.0f)) return out;
    const float sign = backwards ? -1.0f : 1.0f;
    const Vec2 left(-g.halfWidth, g.cornerZ), right(g.halfWidth, g.cornerZ);
    for (int i = 0; i <= steps; ++i) {
        const float s = sign * length * static_cast<float>(i) / static_cast<float>(steps);
        out.left.push_back(moved(g, k, left, s));
        out.right.push_back(moved(g, k, right, s));
    }
    for (int m = 1; static_cast<float>(m) <= length + 1e-4f; ++m) {
        const float s = sign * static_cast<float>(m);
        out.markLeft.push_back(moved(g, k, left, s));
        out.markRight.push_back(moved(g, k, right, s));
        out.markHeading.push_back(headingAfter(k, s));
    }
    return out;
}
