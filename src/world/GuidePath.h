#pragma once
#include <vector>

#include "platform/engine/Math.h"

// Where a car's corners go if it rolls on at the steer it has now: a bicycle model, in which
// the middle of the rear axle runs on a circle about a centre on the rear axle's line, the
// wheelbase over tan(steer) to the side. Points are (x, z) in the car's own ground plane
// (x right, z forward); curvature is 1 / that radius, positive to the right.
class GuidePath {
public:
    using Vec2 = pk::Vec2;

    struct Geometry {
        float wheelbase = 2.7f;
        float rearAxleZ = -1.35f;
        float halfWidth = 0.9f;  // of the body, out to its corners
        float cornerZ = -2.2f;   // the leading corners: the rear bumper reversing, the front one forwards
    };
    // The two leading corners' paths from where they stand, sampled at equal steps of the rear
    // axle's travel up to `length`, and where the car's corners are at each whole metre.
    struct Strip {
        std::vector<Vec2> left, right;
        std::vector<Vec2> markLeft, markRight;  // at 1 m, 2 m, ... up to `length`
        std::vector<float> markHeading;         // the car's turn there, radians
    };

    static float curvature(float wheelbase, float steerDegrees);
    // The curvature of the steered wheels together: each wheel, at `x` to the side and turned
    // by its own angle, points about its own centre on the rear axle's line; the bicycle's
    // curvature is the mean of theirs (the track enters through each wheel's x).
    static float curvatureOf(float wheelbase, const std::vector<Vec2>& wheelXAndSteerDegrees);

    // Where `point` is once the rear axle's middle has travelled `travel` metres along the
    // path (negative: backwards).
    static Vec2 moved(const Geometry& g, float curvature, Vec2 point, float travel);
    static float headingAfter(float curvature, float travel) { return curvature * travel; }

    static Strip strip(const Geometry& g, float curvature, float length, int steps, bool backwards);
};
