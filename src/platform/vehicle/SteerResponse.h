#pragma once
#include <algorithm>
#include <cmath>

namespace pk {

// How a steering input (-1 to 1) becomes the car's steer: nothing inside the dead zone, then
// rising from zero, times the sensitivity, to full lock. The defaults pass it through as it is.
struct SteerResponse {
    float sensitivity = 1.0f;
    float deadZone = 0.0f;  // share of the input's travel, 0 to below 1

    float shape(float input) const {
        if (!std::isfinite(input)) return 0.0f;
        const float size = std::min(std::abs(input), 1.0f);
        const float zone = std::clamp(deadZone, 0.0f, 0.95f);
        if (size <= zone) return 0.0f;
        const float out = std::min(1.0f, (size - zone) / (1.0f - zone) * std::max(sensitivity, 0.0f));
        return input < 0.0f ? -out : out;
    }
};

}  // namespace pk
