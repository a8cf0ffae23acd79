/*
 * Shows or hides a panel's `body` to match `open`; waking and toggling both go through setOpen.
 */
#include "platform/ui/FoldPanel.h"

#include "platform/engine/SceneObject.h"

namespace pk {

void FoldPanel::awake() { setOpen(open); }

void FoldPanel::Toggle() { setOpen(!open); }

void FoldPanel::setOpen(bool on) {
    open = on;
    // `open` is stored even when there is no body to switch.
    if (SceneObject* b = body.get()) b->setActive(on);
}

void FoldPanel::reflect(Reflector<FoldPanel>& r) {
    r.field("body", &FoldPanel::body).field("open", &FoldPanel::open).method("Toggle", &FoldPanel::Toggle).method("isOpen",
                                                                                                                &FoldPanel::isOpen);
}

}  // namespace pk
