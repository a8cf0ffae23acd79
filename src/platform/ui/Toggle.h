#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/WidgetEvent.h"

namespace pk {

// An on/off switch. onValueChanged runs only when the state really changes. In a group, coming
// on switches the group's other toggles off before anyone is told.
class Toggle : public Component {
    PK_COMPONENT(Toggle)
public:
    bool interactable = true;
    WidgetEvent<bool> onValueChanged;
    Ref<ToggleGroup> group;

    bool isOn() const { return isOn_; }
    void setIsOn(bool on);
    // Sets the state without telling anyone (restoring saved settings into the screen).
    void setIsOnWithoutNotify(bool on) { assignMarked(isOn_, on); }

    static void reflect(Reflector<Toggle>& r);

private:
    bool isOn_ = false;
};

}  // namespace pk
