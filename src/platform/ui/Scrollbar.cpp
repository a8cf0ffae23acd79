/*
 * Keeps a 0..1 value that can snap to steps, and reports its changes. Both value setters and
 * setNumberOfSteps go through store, which rejects NaN, fits the value and stays silent if the
 * result is the one already held. letGo reports the value whether or not it moved.
 */
#include "platform/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace pk {

float Scrollbar::fit(float v) const {
    v = std::clamp(v, 0.0f, 1.0f);
    // With 5 steps, last is 4 and 0.3 becomes round(1.2) / 4 = 0.25. A single step would make last
    // 0, hence the test for more than one.
    if (steps_ > 1) {
        const float last = static_cast<float>(steps_ - 1);
        v = std::round(v * last) / last;
    }
    return v;
}

void Scrollbar::store(float v, bool notify) {
    if (std::isnan(v)) {
        Log::error("Scrollbar on \"" + object().path() + "\": value is not a number; kept " + std::to_string(value_));
        return;
    }
    const float fitted = fit(v);
    if (fitted == value_) return;
    // Stored before the event, so a listener that calls value() sees the new one.
    value_ = fitted;
    if (notify) onValueChanged.invokeAt("Scrollbar on \"" + object().path() + "\"", value_);
}

void Scrollbar::setValue(float v) { store(v, true); }
void Scrollbar::setValueWithoutNotify(float v) { store(v, false); }
void Scrollbar::letGo() { onRelease.invokeAt("Scrollbar on \"" + object().path() + "\"", value_); }

void Scrollbar::setSize(float size) {
    if (std::isnan(size)) {
        Log::error("Scrollbar on \"" + object().path() + "\": size is not a number; kept " + std::to_string(size_));
        return;
    }
    size_ = std::clamp(size, 0.0f, 1.0f);
}

void Scrollbar::setNumberOfSteps(int steps) {
    if (steps < 0) {
        Log::error("Scrollbar on \"" + object().path() + "\": " + std::to_string(steps) +
                   " steps makes no sense; using continuous");
        steps = 0;
    }
    // Set before store, because fit reads steps_: going to 3 steps moves a value of 0.3 to 0.5.
    steps_ = steps;
    store(value_, true);
}

void Scrollbar::reflect(Reflector<Scrollbar>& r) {
    r.field("value", &Scrollbar::value_)
        .field("size", &Scrollbar::size_, &Scrollbar::setSize)
        .field("numberOfSteps", &Scrollbar::steps_)
        .method("setValue", &Scrollbar::setValue)
        .method("letGo", &Scrollbar::letGo);
}

}  // namespace pk
