#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"
#include "platform/ui/WidgetEvent.h"

namespace pk {

// A pressable widget. A click only counts when the button could be pressed on screen: its
// object active in the hierarchy, the component enabled and the button interactable.
class Button : public Component {
    PK_COMPONENT(Button)
public:
    bool interactable = true;
    // The theme's role it is drawn in ("primary", "danger", "reward"; empty for "neutral").
    std::string role;
    WidgetEvent<> onClick;

    // Runs onClick and returns true, or does nothing and returns false when it cannot be pressed.
    bool click();
    bool canBePressed() const;
    int clickCount() const { return clickCount_; }
    void setInteractable(bool value) { interactable = value; }

    static void reflect(Reflector<Button>& r);

private:
    int clickCount_ = 0;
};

}  // namespace pk
