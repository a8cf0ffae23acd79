#pragma once
#include <optional>

namespace pk {

// The device's tilt as its motion sensor last told it, in degrees: roll, the angle of gravity
// between the screen's axes held in landscape (positive: the right-hand side lowered, as a
// wheel turned right), and pitch, the screen's lean towards or away from the player. The
// platform feeds it (SDL's accelerometer natively, the page's device motion in the browser,
// the driver for tests); nothing is there until a first reading.
class Tilt {
public:
    struct Reading {
        float rollDeg = 0.0f;
        float pitchDeg = 0.0f;
    };
    // A reading that is not a number is dropped.
    static void set(float rollDeg, float pitchDeg);
    // From gravity in the screen's axes (x along its long side to the right, y up it, z out
    // of it towards the player), in any unit.
    static void setFromGravity(float x, float y, float z);
    static std::optional<Reading> latest();
    static void clear();
};

}  // namespace pk
