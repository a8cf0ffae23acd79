#pragma once
#include <string>

#include "platform/render/UiPass.h"
#include "platform/ui/UiLayout.h"

namespace pk {

class SceneObject;

// Turns the laid-out widgets into boxes and text: each widget kind's look (normal, pressed
// and disabled buttons, switches, sliders, bars, lists, panels) in the game's one style of
// dark rounded cards, bright rounded buttons with drop shadows and bold white text.
class UiPainter {
public:
    // `pressed` is the object a finger holds down now (drawn pressed), or nullptr.
    void paint(UiPass& pass, const UiLayout& layout, const SceneObject* pressed, const SceneObject* openDropdown);

private:
    void paintNode(UiPass& pass, const UiLayout& layout, const UiNode& node, bool pressed, bool dropdownOpen);
};

}  // namespace pk
