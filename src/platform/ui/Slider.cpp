/*
 * Keeps a slider's value inside its range and optionally rounded. New values, new ranges and a
 * change of rounding all end in store, which fits the value and notifies only when the result
 * differs from the one held.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace pk {

// A range of zero width reads as 0 instead of dividing by zero.
float Slider::normalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }

float Slider::fit(float v) const {
    v = std::clamp(v, min_, max_);
    return wholeNumbers_ ? std::round(v) : v;
}

void Slider::store(float v, bool notify) {
    // A NaN would pass through the clamp and then differ from every value, itself included, so it
    // is turned away here.
    if (std::isnan(v)) {
        Log::error("Slider on \"" + object().path() + "\": value is not a number; kept " + std::to_string(value_));
        return;
    }
    const float fitted = fit(v);
    if (fitted == value_) return;
    value_ = fitted;
    if (notify) onValueChanged.invokeAt("Slider on \"" + object().path() + "\"", value_);
}

void Slider::setValue(float v) { store(v, true); }
void Slider::setValueWithoutNotify(float v) { store(v, false); }

void Slider::setRange(float minValue, float maxValue) {
    // std::clamp needs min to be no greater than max, so a bad range is refused before either
    // bound is touched. Equal bounds are accepted.
    if (std::isnan(minValue) || std::isnan(maxValue) || minValue > maxValue) {
        Log::error("Slider on \"" + object().path() + "\": range " + std::to_string(minValue) + ".." +
                   std::to_string(maxValue) + " is not usable; kept " + std::to_string(min_) + ".." +
                   std::to_string(max_));
        return;
    }
    min_ = minValue;
    max_ = maxValue;
    // Both bounds are set before the value is fitted again. A value of 8 under a new range 0..5
    // becomes 5, and listeners get 5.
    store(value_, true);
}

void Slider::setWholeNumbers(bool whole) {
    wholeNumbers_ = whole;
    store(value_, true);
}

void Slider::reflect(Reflector<Slider>& r) {
    r.field("value", &Slider::value_)
        .field("minValue", &Slider::min_)
        .field("maxValue", &Slider::max_)
        .field("interactable", &Slider::interactable)
        .field("onValueChanged", &Slider::onValueChanged)
        .field("springsBack", &Slider::springsBack)
        .method("setValue", &Slider::setValue);
}

}  // namespace pk
