/*
 * Changes a toggle's state, then its group, then tells listeners.
 */
#include "platform/ui/Toggle.h"

#include "platform/engine/SceneObject.h"

namespace pk {

void Toggle::setIsOn(bool on) {
    // This also stops a listener that sets the same state again from starting another round of
    // notifications.
    if (on == isOn_) return;
    assignMarked(isOn_, on);
    if (on && group) group->switchOffAllBut(*this);
    onValueChanged.invokeAt("Toggle on \"" + object().path() + "\"", on);
}

void Toggle::reflect(Reflector<Toggle>& r) {
    r.field("isOn", &Toggle::isOn_)
        .field("interactable", &Toggle::interactable)
        .field("group", &Toggle::group)
        .field("onValueChanged", &Toggle::onValueChanged)
        .method("setIsOn", &Toggle::setIsOn);
}

}  // namespace pk
