/*
 * Chooses between two stored densities, calibration first, after a range check that turns an
 * unusable value into 0.
 */
#include "platform/ui/ScreenDensity.h"

#include <cmath>

namespace pk {

namespace {
float checked(float pxPerMm) {
    return std::isfinite(pxPerMm) && pxPerMm >= ScreenDensity::kLeast && pxPerMm <= ScreenDensity::kMost ? pxPerMm : 0.0f;
}
}  // namespace

float ScreenDensity::pxPerMm() { return calibration_ > 0.0f ? calibration_ : estimate_; }
void ScreenDensity::setEstimate(float pxPerMm) { estimate_ = checked(pxPerMm); }
// Passing 0 clears the calibration, so pxPerMm() falls back to the estimate.
void ScreenDensity::setCalibration(float pxPerMm) { calibration_ = checked(pxPerMm); }

}  // namespace pk
