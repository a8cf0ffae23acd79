/*
 * Converts a 0..1 scroll position to the content's anchored position and back, one axis at a time.
 * measure finds the content's near edge and its travel; normalizedPosition derives the position
 * from them and place does the reverse. The position setters all end in store, which moves the
 * content and the bar before it tells listeners. x_ and y_ keep the position where there is no
 * travel to derive it from.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Scrollbar.h"

namespace pk {

namespace {
float& along(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float along(const Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
}  // namespace

std::optional<ScrollRect::Axis> ScrollRect::measure(int axis) const {
    if (!(axis == 0 ? horizontal : vertical) || !content) return std::nullopt;
    const RectTransform* view = object().get<RectTransform>();
    // With the view's anchors apart, sizeDelta is only a difference from the parent's size, so it
    // cannot serve as the view's size.
    if (!view || along(view->anchorMin, axis) != along(view->anchorMax, axis)) return std::nullopt;
    const RectTransform& c = *content;
    const float viewSize = along(view->sizeDelta, axis);
    const float aMin = along(c.anchorMin, axis), aMax = along(c.anchorMax, axis);
    // A view of 400 and content of 1000, with the content's anchors and pivot at 0 and its
    // position at -300, give size 1000, near -300 and range 600: position 0.5.
    const float size = (aMax - aMin) * viewSize + along(c.sizeDelta, axis);
    const float near = aMin * viewSize + along(c.anchoredPosition, axis) - along(c.sizeDelta, axis) * along(c.pivot, axis);
    if (!std::isfinite(size) || !std::isfinite(near)) return std::nullopt;
    return Axis{viewSize, near, std::max(0.0f, size - viewSize)};
}

std::optional<float> ScrollRect::travel(int axis) const {
    auto m = measure(axis);
    // Content that is measured but fits inside the view gives 0, not swipeLength.
    if (!m) return swipeLength > 0.0f ? std::optional<float>(swipeLength) : std::nullopt;
    return m->range;
}

Vec2 ScrollRect::normalizedPosition() const {
    // The bar is read first, then measured content with room to travel overrides it. A range of 0
    // leaves the stored value and avoids a division by zero.
    if (horizontalScrollbar) x_ = horizontalScrollbar->value();
    for (int axis = 0; axis < 2; ++axis)
        if (auto m = measure(axis); m && m->range > 0.0f) (axis == 0 ? x_ : y_) = std::clamp(-m->near / m->range, 0.0f, 1.0f);
    return Vec2(x_, y_);
}

void ScrollRect::place(Vec2 p) {
    for (int axis = 0; axis < 2; ++axis) {
        auto m = measure(axis);
        if (!m) continue;
        const RectTransform& c = *content;
        // Solves measure's formula for anchoredPosition, given the near edge wanted.
        const float wanted = -along(p, axis) * m->range;
        along(content->anchoredPosition, axis) =
            wanted - along(c.anchorMin, axis) * m->viewSize + along(c.sizeDelta, axis) * along(c.pivot, axis);
    }
}

void ScrollRect::store(Vec2 p) {
    if (std::isnan(p.x) || std::isnan(p.y)) {
        Log::error("ScrollRect on \"" + object().path() + "\": position is not a number; kept where it was");
        return;
    }
    p = Vec2(std::clamp(p.x, 0.0f, 1.0f), std::clamp(p.y, 0.0f, 1.0f));
    // Compares with where the content is now, since the call also refreshes x_ and y_ after a
    // direct move.
    if (p == normalizedPosition()) return;
    x_ = p.x;
    y_ = p.y;
    place(p);
    // Moved before the event, so the bar's own listeners run ahead of this view's.
    if (horizontalScrollbar) horizontalScrollbar->setValue(p.x);
    onValueChanged.invokeAt("ScrollRect on \"" + object().path() + "\"", p);
}

void ScrollRect::setHorizontalNormalizedPosition(float x) { store(Vec2(x, normalizedPosition().y)); }
void ScrollRect::setVerticalNormalizedPosition(float y) { store(Vec2(normalizedPosition().x, y)); }
void ScrollRect::setNormalizedPosition(Vec2 position) { store(position); }

void ScrollRect::reflect(Reflector<ScrollRect>& r) {
    r.field("horizontalNormalizedPosition", &ScrollRect::x_)
        .field("verticalNormalizedPosition", &ScrollRect::y_)
        .field("horizontal", &ScrollRect::horizontal)
        .field("vertical", &ScrollRect::vertical)
        .field("content", &ScrollRect::content)
        .field("horizontalScrollbar", &ScrollRect::horizontalScrollbar)
        .field("swipeLength", &ScrollRect::swipeLength)
        .method("setHorizontalNormalizedPosition", &ScrollRect::setHorizontalNormalizedPosition)
        .method("setVerticalNormalizedPosition", &ScrollRect::setVerticalNormalizedPosition)
        .method("stopMovement", &ScrollRect::stopMovement);
}

}  // namespace pk
