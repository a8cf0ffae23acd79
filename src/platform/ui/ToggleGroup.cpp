/*
 * Switches off a group's other toggles by walking the tree from the group's own object.
 */
#include "platform/ui/ToggleGroup.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/Toggle.h"

namespace pk {

namespace {
void switchOff(SceneObject& o, const ToggleGroup& group, const Toggle& chosen) {
    // Toggles of a nested group are passed over, since their group pointer differs, but the walk
    // still goes below them.
    if (auto* t = o.get<Toggle>(); t && t != &chosen && t->group.get() == &group) t->setIsOnWithoutNotify(false);
    for (const auto& child : o.children()) switchOff(*child, group, chosen);
}
}  // namespace

void ToggleGroup::switchOffAllBut(const Toggle& chosen) { switchOff(object(), *this, chosen); }

void ToggleGroup::reflect(Reflector<ToggleGroup>&) {}

}  // namespace pk
