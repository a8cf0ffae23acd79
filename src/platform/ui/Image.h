#pragma once
#include <map>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"
#include "platform/ui/Color.h"

namespace pk {

// A sprite on screen, named rather than loaded. fillAmount drives radial and bar fills. What
// it draws changes through setters, which mark it changed for the renderer. With no artwork
// loaded, `icons` says what to draw for a sprite (a glyph or a short caption: "sound_off"
// shows a cross), and `shadow` lifts it off what is behind (cards, dialogs).
class Image : public Component {
    PK_COMPONENT(Image)
public:
    bool raycastTarget = true;
    bool shadow = false;

    const std::string& sprite() const { return sprite_; }
    const Color& color() const { return color_; }
    float fillAmount() const { return fillAmount_; }
    // The icon for the sprite shown now ("" when none).
    const std::string& icon() const;
    void setIcons(std::map<std::string, std::string> icons) { assignMarked(icons_, std::move(icons)); }
    // Clamped to 0..1; a value that is not a number is logged and ignored.
    void setFillAmount(float amount);
    void setSprite(std::string name) { assignMarked(sprite_, std::move(name)); }
    void setColor(Color value) { assignMarked(color_, value); }

    static void reflect(Reflector<Image>& r);

private:
    std::string sprite_;
    Color color_ = Color::white();
    float fillAmount_ = 1.0f;
    std::map<std::string, std::string> icons_;
};

}  // namespace pk
