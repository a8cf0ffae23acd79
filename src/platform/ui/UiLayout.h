#pragma once
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/engine/Math.h"

namespace pk {

class Engine;
class RectTransform;
class SceneObject;

// A box on screen in pixels, origin at the top left, y down (the screenshot's coordinates).
struct ScreenRect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    Vec2 centre() const { return Vec2(x + w * 0.5f, y + h * 0.5f); }
    ScreenRect intersect(const ScreenRect& o) const;
    bool empty() const { return w <= 0.0f || h <= 0.0f; }
};

// Screen insets kept free of widgets (notches, rounded corners), in pixels.
struct SafeInsets {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    friend bool operator==(const SafeInsets&, const SafeInsets&) = default;
};

// One shown UI object and where it is.
struct UiNode {
    SceneObject* object = nullptr;
    ScreenRect rect;
    ScreenRect clip;       // what of it may show (a scroll view's viewport, else the screen)
    int parent = -1;       // index of the nearest shown UI ancestor, -1 for a canvas
    bool canvas = false;   // a root holding UI
    float opacity = 1.0f;  // its own RectTransform's opacity times its ancestors'
};

// Lays out every active UI object of the active and kept scenes from its RectTransform
// under a canvas scaler: the reference resolution is scaled to fit inside the screen's safe
// area, and the canvas keeps the extra room on the longer side (21:9 phones, 4:3 tablets).
// Objects without a RectTransform are laid out the way a screen with no layout would read:
// a holder of other objects fills its parent, a widget's parts fill the widget, and the
// widgets side by side in a holder stand in a centred column (a grid when many).
// Where the screen's density is known (ScreenDensity), a control smaller than a finger needs
// (RectTransform::minMm) grows to it, about its pivot where that keeps it clear of its
// neighbours and on the screen, else about another of its points, else as far as it can.
//
// The layout is worked out again only when something it reads changed: the screen and its density, the shape
// of the scene trees (see treeSerial: objects made, destroyed, moved, switched on or off,
// components added or destroyed), or a laid-out object's box or scale (fields written
// directly, so compared with what the last layout read).
class UiLayout {
public:
    static constexpr float kReferenceWidth = 1920.0f;
    static constexpr float kReferenceHeight = 1080.0f;

    void compute(const Engine& engine, Vec2 screen, const SafeInsets& safe);
    // How many times compute laid the UI out afresh (the others found nothing changed).
    std::uint64_t layoutsMade() const { return made_; }

    // Draw order: parents before children, later siblings over earlier ones.
    const std::vector<UiNode>& nodes() const { return nodes_; }
    const UiNode* find(const SceneObject* object) const;
    // Pixels per reference unit.
    float scale() const { return scale_; }
    Vec2 screen() const { return screen_; }

    // True for an object carrying anything the UI draws or touches.
    static bool isWidget(const SceneObject& object);

private:
    // `placed`: the box already worked out among its siblings, where it has one.
    void visit(SceneObject& object, int parent, const ScreenRect& parentRect, const ScreenRect& clip,
               const ScreenRect& flowRect, const ScreenRect* placed = nullptr);
    ScreenRect boxFor(const SceneObject& object, const RectTransform& r, const ScreenRect& parentRect) const;
    // Each child's box (where it has one) grown for a finger, in the children's order.
    void growForFingers(const SceneObject& object, std::vector<std::optional<ScreenRect>>& boxes) const;
    // The widgets of `object`'s tree laid out with `box` as its own, nothing grown.
    void widgetsUnder(const SceneObject& object, const ScreenRect& box, std::vector<ScreenRect>& out) const;

    // Subtrees marked onTop, laid out once everything else is.
    struct Deferred {
        SceneObject* object;
        int parent;
        ScreenRect parentRect, flowRect;
    };
    std::vector<Deferred> deferred_;
    bool placingDeferred_ = false;

    // What the last layout read of each node beyond the trees' shape.
    struct Read {
        const RectTransform* box = nullptr;
        Vec2 anchoredPosition{0.0f}, sizeDelta{0.0f}, pivot{0.0f}, anchorMin{0.0f}, anchorMax{0.0f}, sizeMm{0.0f};
        float minMm = 0.0f, opacity = 1.0f;
        bool onTop = false;
        Vec3 scale{1.0f};
        friend bool operator==(const Read&, const Read&) = default;
    };
    static Read readOf(const SceneObject& object, const RectTransform* box);
    bool stillGood(Vec2 screen, const SafeInsets& safe) const;

    std::vector<UiNode> nodes_;
    std::unordered_map<const SceneObject*, std::size_t> index_;
    float scale_ = 1.0f;
    Vec2 screen_{0.0f};
    ScreenRect area_;  // the safe area: nothing grows out of it
    // While a branch is laid out: the widgets of the branches beside its ancestors still to
    // come, which a control in it grows clear of.
    std::vector<ScreenRect> pending_;
    SafeInsets safe_;
    float density_ = 0.0f;
    std::vector<Read> reads_;  // by node
    std::uint64_t tree_ = 0;
    bool made_once_ = false;
    std::uint64_t made_ = 0;
};

}  // namespace pk
