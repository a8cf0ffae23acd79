/*
 * Turns world points into a camera position: the aim eases towards the middle of their extent,
 * then a search backs the camera off until the projection test accepts them. Aim, distance and the
 * started flag persist between calls, so smoothing depends on each call's dt. The first call with
 * points after a reset snaps both values.
 */
#include "world/ParkingFrame.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool ParkingFrame::fits(const pk::Vec3& eye, const pk::Quat& look, const std::vector<pk::Vec3>& points,
                        float fovDegrees) const {
    const pk::Quat inverse = glm::inverse(look);
    const float f = std::tan(glm::radians(fovDegrees) * 0.5f);
    for (const pk::Vec3& p : points) {
        const pk::Vec3 local = inverse * (p - eye);
        // Rejects points behind or within half a metre, keeping the divisions below away from zero
        // and negative depths.
        if (local.z <= 0.5f) return false;
        // At 60 degrees f is about 0.577, so 10 m away a point 2.89 m up gives y = 0.5.
        const float x = local.x / (local.z * f * aspect), y = local.y / (local.z * f);
        if (x < box.left || x > box.right || y < box.bottom || y > box.top) return false;
    }
    return true;
}

pk::Vec3 ParkingFrame::place(const pk::Quat& look, const std::vector<pk::Vec3>& points, float fovDegrees, float nearest,
                             float farthest, float dt) {
    // The aim: the middle of the points across and along the picture, on the ground plan.
    const pk::Vec3 right = look * pk::Vec3(1, 0, 0);
    // Looking straight down, forward has no ground part but the view's up does; their sum covers
    // both cases.
    const pk::Vec3 ahead = look * pk::Vec3(0, 1, 0) + look * pk::Vec3(0, 0, 1);
    const pk::Vec3 across = glm::normalize(pk::Vec3(right.x, 0.0f, right.z));
    const pk::Vec3 along = glm::length(pk::Vec3(ahead.x, 0.0f, ahead.z)) > 1e-4f ? glm::normalize(pk::Vec3(ahead.x, 0.0f, ahead.z))
                                                                                 : glm::cross(across, pk::Vec3(0, 1, 0));
    float lo[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    float hi[2] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    float height = 0.0f;
    for (const pk::Vec3& p : points) {
        const float a = glm::dot(p, across), b = glm::dot(p, along);
        lo[0] = std::min(lo[0], a), hi[0] = std::max(hi[0], a);
        lo[1] = std::min(lo[1], b), hi[1] = std::max(hi[1], b);
        height += p.y;
    }
    // Without points the bounds are still at their extremes, so the last aim and distance are
    // reused unchanged.
    if (points.empty()) return aim_ - (look * pk::Vec3(0, 0, 1)) * distance_;
    const pk::Vec3 wanted = across * ((lo[0] + hi[0]) * 0.5f) + along * ((lo[1] + hi[1]) * 0.5f) +
                            pk::Vec3(0.0f, height / static_cast<float>(points.size()), 0.0f);
    aim_ = started_ ? aim_ + (wanted - aim_) * std::clamp(follow * dt, 0.0f, 1.0f) : wanted;

    // The shortest distance that fits, from where the aim is now (points converge on the
    // aim as the camera backs away, so the test is monotonic).
    const pk::Vec3 forward = look * pk::Vec3(0, 0, 1);
    // If even `farthest` fails, `out` never moves and `farthest` is used.
    float in = nearest, out = farthest;
    if (fits(aim_ - forward * nearest, look, points, fovDegrees)) {
        out = nearest;
    } else {
        for (int i = 0; i < 16; ++i) {
            const float mid = (in + out) * 0.5f;
            (fits(aim_ - forward * mid, look, points, fovDegrees) ? out : in) = mid;
        }
    }
    const float need = out;
    // Easing outwards would leave points outside the box meanwhile.
    if (!started_ || need >= distance_)
        distance_ = need;
    else
        distance_ += (need - distance_) * std::clamp(settle * dt, 0.0f, 1.0f);
    started_ = true;
    return aim_ - forward * distance_;
}
