#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"

namespace pk {

class Toggle;

// Keeps one of its toggles on at a time: a toggle of the group that is switched on switches
// the group's other toggles off first, without telling their listeners, so a handler of the
// change sees only the new choice. The group's toggles are those under its object whose
// `group` names it.
class ToggleGroup : public Component {
    PK_COMPONENT(ToggleGroup)
public:
    // Called by `chosen` as it comes on.
    void switchOffAllBut(const Toggle& chosen);

    static void reflect(Reflector<ToggleGroup>& r);
};

}  // namespace pk
