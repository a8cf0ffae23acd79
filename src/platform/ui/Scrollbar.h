#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"
#include "platform/ui/WidgetEvent.h"

namespace pk {

// A scroll position 0..1 with a handle `size` (0..1). With numberOfSteps above 1 the value
// snaps to that many evenly spaced positions; 0 (or 1) means continuous.
class Scrollbar : public Component {
    PK_COMPONENT(Scrollbar)
public:
    bool interactable = true;
    WidgetEvent<float> onValueChanged;
    WidgetEvent<float> onRelease;  // a finger that held the handle let go of it, with the value

    float value() const { return value_; }
    float size() const { return size_; }
    int numberOfSteps() const { return steps_; }

    void setValue(float value);
    void setValueWithoutNotify(float value);
    // The finger holding it let go (or the touch was lost): onRelease with the value.
    void letGo();
    void setSize(float size);
    // Negative counts are logged and taken as 0. The value re-snaps (and notifies if it moved).
    void setNumberOfSteps(int steps);

    static void reflect(Reflector<Scrollbar>& r);

private:
    float fit(float v) const;
    void store(float v, bool notify);

    float value_ = 0.0f;
    float size_ = 0.2f;
    int steps_ = 0;
};

}  // namespace pk
