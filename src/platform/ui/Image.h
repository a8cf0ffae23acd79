#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"
#include "platform/ui/Color.h"

namespace pk {

// A sprite on screen, named rather than loaded. fillAmount drives radial and bar fills.
class Image : public Component {
    PK_COMPONENT(Image)
public:
    std::string sprite;
    Color color = Color::white();
    bool raycastTarget = true;

    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1; a value that is not a number is logged and ignored.
    void setFillAmount(float amount);
    void setSprite(std::string name) { sprite = std::move(name); }

    static void reflect(Reflector<Image>& r);

private:
    float fillAmount_ = 1.0f;
};

}  // namespace pk
