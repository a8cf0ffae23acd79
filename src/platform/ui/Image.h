#pragma once
#include <map>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"
#include "platform/ui/Color.h"

namespace pk {

// A sprite on screen, named rather than loaded. fillAmount drives radial and bar fills. What
// it draws changes through setters, which mark it changed for the renderer. With no artwork
// loaded, `icon` names the icon of the game's icon file it shows, `icons` names one for each
// sprite it can switch to ("sound_off" shows the sound-off icon), `captions` gives a sprite a
// short text instead (a gear's "D"), and `shadow` lifts it off what is behind (cards, dialogs).
// `iconColor` tints the icon's shapes that have no colour of their own.
class Image : public Component {
    PK_COMPONENT(Image)
public:
    bool raycastTarget = true;
    bool shadow = false;
    // The theme's role it is drawn in where no colour is given (empty: a panel is a "card", a
    // picture a "picture").
    std::string role;

    const std::string& sprite() const { return sprite_; }
    const Color& color() const { return color_; }
    // Whether a screen file or the game gave it a colour (white included): a colour given is
    // drawn as given, never in the theme's role.
    bool colorGiven() const { return colorGiven_; }
    float fillAmount() const { return fillAmount_; }
    // The icon's name for the sprite shown now, else the image's own icon ("" when none).
    const std::string& icon() const;
    // The caption for the sprite shown now ("" when none).
    const std::string& caption() const;
    const Color& iconColor() const { return iconColor_; }
    void setIcon(std::string name) { assignMarked(icon_, std::move(name)); }
    void setIcons(std::map<std::string, std::string> icons) { assignMarked(icons_, std::move(icons)); }
    void setCaptions(std::map<std::string, std::string> captions) { assignMarked(captions_, std::move(captions)); }
    void setIconColor(Color value) { assignMarked(iconColor_, value); }
    // Clamped to 0..1; a value that is not a number is logged and ignored.
    void setFillAmount(float amount);
    void setSprite(std::string name) { assignMarked(sprite_, std::move(name)); }
    void setColor(Color value) {
        colorGiven_ = true;
        assignMarked(color_, value);
    }

    static void reflect(Reflector<Image>& r);

private:
    std::string sprite_;
    Color color_ = Color::white();
    bool colorGiven_ = false;
    float fillAmount_ = 1.0f;
    std::string icon_;
    Color iconColor_ = Color::white();
    std::map<std::string, std::string> icons_;
    std::map<std::string, std::string> captions_;
};

}  // namespace pk
