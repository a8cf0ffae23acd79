#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"
#include "platform/ui/WidgetEvent.h"

namespace pk {

// A value between minValue and maxValue, optionally whole numbers only. onValueChanged runs
// when the stored value changes, whichever way it was changed (set, new range, rounding).
class Slider : public Component {
    PK_COMPONENT(Slider)
public:
    bool interactable = true;
    // Let go, it returns to the middle of its range (a self-centring wheel).
    bool springsBack = false;
    WidgetEvent<float> onValueChanged;

    float value() const { return value_; }
    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    bool wholeNumbers() const { return wholeNumbers_; }
    // 0 at minValue, 1 at maxValue.
    float normalizedValue() const;

    void setValue(float value);
    void setValueWithoutNotify(float value);
    // A range with min above max, or not a number, is logged and ignored.
    void setRange(float minValue, float maxValue);
    void setWholeNumbers(bool whole);

    static void reflect(Reflector<Slider>& r);

private:
    float fit(float v) const;
    void store(float v, bool notify);

    float value_ = 0.0f;
    float min_ = 0.0f;
    float max_ = 1.0f;
    bool wholeNumbers_ = false;
};

}  // namespace pk
