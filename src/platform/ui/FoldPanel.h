#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"

namespace pk {

class SceneObject;

// A panel that folds to its tab: `body` shows only while open, and a tap on the tab (bound to
// Toggle) opens or folds it. Folded, it keeps working; only its look is put away.
class FoldPanel : public Component {
    PK_COMPONENT(FoldPanel)
public:
    Ref<SceneObject> body;
    bool open = false;  // as the panel starts

    void awake() override;
    void Toggle();
    void setOpen(bool on);
    bool isOpen() const { return open; }

    static void reflect(Reflector<FoldPanel>& r);
};

}  // namespace pk
