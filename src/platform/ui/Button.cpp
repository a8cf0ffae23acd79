/*
 * Decides whether a button can be pressed and, when it can, counts the click and runs the
 * listeners.
 */
#include "platform/ui/Button.h"

#include "platform/engine/SceneObject.h"

namespace pk {

bool Button::canBePressed() const { return interactable && enabled() && object().activeInHierarchy(); }

bool Button::click() {
    if (!canBePressed()) return false;
    // Counted before the listeners run, so one that reads clickCount already sees this click.
    ++clickCount_;
    onClick.invokeAt("Button on \"" + object().path() + "\"");
    return true;
}

void Button::reflect(Reflector<Button>& r) {
    r.field("interactable", &Button::interactable)
        .field("role", &Button::role)
        .field("onClick", &Button::onClick)
        .field("clickCount", &Button::clickCount_)
        .method("click", &Button::click)
        .method("setInteractable", &Button::setInteractable);
}

}  // namespace pk
