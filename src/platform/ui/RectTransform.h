#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Registry.h"

namespace pk {

// The on-screen box of a UI scene object, relative to its parent's box. Nothing is laid out
// headless; the values are kept for the game to read and write. The fields are written
// directly: the layout keeps what it read of each (UiLayout::Read, where a new field the
// layout reads belongs too) and lays out again when one differs.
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
    // The least a finger needs, in millimetres: where the screen is small the box grows to at
    // least this on each side (about its pivot, or otherwise where no neighbour stands). 0 is
    // the default of its kind (kPressMm for a button, toggle or dropdown, else none); below 0
    // never grows.
    float minMm = 0.0f;
    // A size in millimetres instead of sizeDelta where it is not 0 (a ruler to hold a card
    // against), as far as the screen's density is known.
    Vec2 sizeMm{0.0f, 0.0f};
    // How opaque the box and everything under it is drawn (0..1), on top of their own colours:
    // a control faded by the player still reads as the same control.
    float opacity = 1.0f;

    // How many times a layout rebuild was forced on this box (Layout::forceRebuildLayoutImmediate).
    int forcedRebuilds = 0;

    // A menu's button, toggle or dropdown: what a thumb presses without missing.
    static constexpr float kPressMm = 7.0f;

    static void reflect(Reflector<RectTransform>& r);
};

}  // namespace pk
