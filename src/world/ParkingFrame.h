#pragma once
#include <vector>

#include "platform/engine/Math.h"

// Frames what must show (the car, and its bay once near) inside the middle of the picture
// that the on-screen controls leave free: for a camera turned `look`, it finds the point to
// aim at and the shortest distance back along the view at which every point falls inside
// `box` (a share of the picture, -1 to 1 across and up). The aim follows smoothly; the
// distance grows at once when more must show and comes back down gently.
class ParkingFrame {
public:
    struct Box {
        float left = -0.25f, right = 0.25f, bottom = -0.8f, top = 0.55f;
    };
    Box box;
    float aspect = 16.0f / 9.0f;  // of the picture, width over height
    float follow = 3.0f;          // per second, of the aim
    float settle = 1.0f;          // per second, of the distance coming back down

    // The camera's position this frame, looking along `look` through `fovDegrees`
    // (vertical), at least `nearest` and at most `farthest` back from the aim.
    pk::Vec3 place(const pk::Quat& look, const std::vector<pk::Vec3>& points, float fovDegrees, float nearest,
                   float farthest, float dt);
    // The next place starts afresh (a view just chosen, a car just found).
    void reset() { started_ = false; }

    // Whether every point, seen from `eye` looking along `look`, falls inside the box.
    bool fits(const pk::Vec3& eye, const pk::Quat& look, const std::vector<pk::Vec3>& points, float fovDegrees) const;

private:
    pk::Vec3 aim_{0.0f};
    float distance_ = 0.0f;
    bool started_ = false;
};
