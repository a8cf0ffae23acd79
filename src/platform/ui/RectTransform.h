#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Registry.h"

namespace pk {

// The on-screen box of a UI scene object, relative to its parent's box. Nothing is laid out
// headless; the values are kept for the game to read and write.
class RectTransform : public Component {
    PK_COMPONENT(RectTransform)
public:
    Vec2 anchoredPosition{0.0f, 0.0f};
    Vec2 sizeDelta{100.0f, 100.0f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    // Drawn (and hit-tested) after everything else on screen, still placed in its parent's
    // box: a pointer sitting over a control and the control's neighbours alike.
    bool onTop = false;

    // How many times a layout rebuild was forced on this box (Layout::forceRebuildLayoutImmediate).
    int forcedRebuilds = 0;

    static void reflect(Reflector<RectTransform>& r);
};

}  // namespace pk
