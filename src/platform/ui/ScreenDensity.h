#pragma once

namespace pk {

// How many drawn pixels make a millimetre on the screen, so the layout can keep controls the
// size of a finger whatever the screen. The platform gives its estimate (a phone's browser
// does not report the physical density: it is taken from the browser's own rule for a CSS
// pixel); a calibration by the player overrides it. 0 is unknown: nothing is sized in
// millimetres then.
class ScreenDensity {
public:
    // The calibration where there is one, else the platform's estimate, else 0.
    static float pxPerMm();
    static float estimate() { return estimate_; }
    static float calibration() { return calibration_; }

    // A value that is not a positive, finite number of pixels is taken as unknown (0).
    static void setEstimate(float pxPerMm);
    static void setCalibration(float pxPerMm);

    // The smallest and largest densities taken as real (a 70-inch wall screen to a watch).
    static constexpr float kLeast = 0.5f;
    static constexpr float kMost = 100.0f;

private:
    static inline float estimate_ = 0.0f;
    static inline float calibration_ = 0.0f;
};

}  // namespace pk
