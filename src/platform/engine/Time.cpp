/*
 * Guards changes to the time scale and puts the shared static clock back to its starting values.
 */
#include "platform/engine/Time.h"

#include <cmath>

#include "platform/engine/Log.h"

namespace pk {

void Time::setTimeScale(double scale) {
    // NaN passes the less-than test, so the finite check must catch it; zero is accepted.
    if (!std::isfinite(scale) || scale < 0.0) {
        Log::error("Time scale " + std::to_string(scale) + " ignored: it must be a number of at least 0");
        return;
    }
    scale_ = scale;
}

void Time::reset() {
    scale_ = 1.0;
    delta_ = unscaledDelta_ = time_ = unscaledTime_ = 0.0;
    frames_ = steps_ = 0;
    inFixedStep_ = false;
    stepFraction_ = 0.0;
    held_ = false;
}

}  // namespace pk
