#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"
#include "platform/ui/WidgetEvent.h"

namespace pk {

// A widget that reports being pressed and let go (pedals, held arrows). Headless, press()
// and release() stand for the pointer going down and up on it. It never stays held once it
// cannot be touched: hiding, disabling or destroying it releases it at once, and making it
// non-interactable releases it on the next frame.
class HoldButton : public Component {
    PK_COMPONENT(HoldButton)
public:
    bool interactable = true;
    // The theme's role it is drawn in ("primary", "danger", "reward"; empty for "neutral").
    std::string role;
    WidgetEvent<> onPress;
    WidgetEvent<> onRelease;
    // The finger holding it moved, by this much in reference units (x right, y up): a control
    // dragged to a new place follows the finger at any screen size.
    WidgetEvent<Vec2> onDrag;

    bool held() const { return held_; }
    // Holds it and runs onPress; false (and nothing happens) when it is already held or cannot
    // be touched: not interactable, disabled or not on an active object.
    bool press();
    // Lets go and runs onRelease; false when it was not held.
    bool release();
    void setInteractable(bool value) { interactable = value; }

    void update() override;
    void onDisable() override;

    static void reflect(Reflector<HoldButton>& r);

private:
    bool held_ = false;
};

}  // namespace pk
