#pragma once
#include <set>
#include <string>

#include "platform/render/IconPainter.h"
#include "platform/render/UiPass.h"
#include "platform/ui/IconSet.h"
#include "platform/ui/UiLayout.h"

namespace pk {

class Image;
class SceneObject;
class Text;
class UiTheme;
struct UiRole;

// Turns the laid-out widgets into boxes and text: each widget kind's look (normal, pressed
// and disabled buttons, switches, sliders, bars, lists, panels) in the colours, corners and
// shadows of the active theme's roles (UiTheme): a widget is drawn in the role it names, never
// one guessed from its name, and a colour its screen gives wins over the role's. Pictures
// are the icons the widgets name, drawn from the icon file's shapes.
class UiPainter {
public:
    // `pressed` is the object a finger holds down now (drawn pressed), or nullptr.
    void paint(UiPass& pass, const UiLayout& layout, const SceneObject* pressed, const SceneObject* openDropdown);
    void setIcons(IconSet icons) { icons_ = std::move(icons); }
    // The colour `label` is drawn in with `theme`.
    static Color labelColour(const Text& label, const UiTheme& theme);

private:
    // The icon the image names, or nullptr (none named, or not in the icon file: logged once).
    const Icon* iconOf(const Image& image);
    // The colours an image's icon takes from the look it is drawn in.
    static IconTones tonesOf(const Image& image, const UiRole& look);
    void paintNode(UiPass& pass, const UiTheme& theme, const UiLayout& layout, const UiNode& node, bool pressed, bool dropdownOpen);

    IconSet icons_;
    std::set<std::string> unknownIcons_;
};

}  // namespace pk
