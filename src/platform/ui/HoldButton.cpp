#include "platform/ui/HoldButton.h"

#include "platform/engine/SceneObject.h"

namespace pk {

bool HoldButton::press() {
    // Only a live widget gets onDisable, so only a live one may be held.
    if (held_ || !interactable || !live()) return false;
    held_ = true;  // before the listeners: one of them may hide us and so release
    onPress.invokeAt("HoldButton on \"" + object().path() + "\"");
    return true;
}

bool HoldButton::release() {
    if (!held_) return false;
    held_ = false;
    onRelease.invokeAt("HoldButton on \"" + object().path() + "\"");
    return true;
}

void HoldButton::update() {
    if (held_ && !interactable) release();
}

void HoldButton::onDisable() { release(); }

void HoldButton::reflect(Reflector<HoldButton>& r) {
    r.field("interactable", &HoldButton::interactable)
        .field("role", &HoldButton::role)
        .field("onPress", &HoldButton::onPress)
        .field("onRelease", &HoldButton::onRelease)
        .field("held", &HoldButton::held_)
        .method("press", &HoldButton::press)
        .method("release", &HoldButton::release)
        .method("setInteractable", &HoldButton::setInteractable);
}

}  // namespace pk
