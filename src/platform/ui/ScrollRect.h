#pragma once
#include <optional>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/WidgetEvent.h"

namespace pk {

// A scrolling view over `content`. Positions are normalised 0..1 (0 = left / bottom);
// onValueChanged runs with both positions whenever either moves.
//
// The content's anchored position is the scroll: setting a position moves the content so its
// left (bottom) edge travels from the view's left (bottom) edge at 0 to its right (top) edge
// lining up at 1, and the position read back follows the content when the game moves it
// directly. That needs the view and the content sized in reference units along the axis (the
// view's anchors together); otherwise the position is only kept.
class ScrollRect : public Component {
    PK_COMPONENT(ScrollRect)
public:
    Ref<RectTransform> content;
    // A scrollbar the horizontal position is kept in: the view reads its position from the bar
    // and a swipe of the view moves the bar, so either way the two agree (a row whose own
    // logic follows the bar, such as the front page's mode cards).
    Ref<Scrollbar> horizontalScrollbar;
    // With no content to measure, how far (reference units) a swipe carries the view from one
    // end to the other; 0: the view's own size.
    float swipeLength = 0.0f;
    Vec2 velocity{0.0f, 0.0f};
    bool horizontal = true;
    bool vertical = true;
    WidgetEvent<Vec2> onValueChanged;

    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    Vec2 normalizedPosition() const;

    void setHorizontalNormalizedPosition(float x);
    void setVerticalNormalizedPosition(float y);
    void setNormalizedPosition(Vec2 position);
    // Ends any fling.
    void stopMovement() { velocity = Vec2(0.0f, 0.0f); }

    // How far the content travels along x (axis 0) or y (axis 1) between positions 0 and 1,
    // in reference units; without a sized content, swipeLength when set, else nothing.
    std::optional<float> travel(int axis) const;

    static void reflect(Reflector<ScrollRect>& r);

private:
    struct Axis {
        float viewSize, near, range;  // the content's near edge from the view's, its travel
    };
    std::optional<Axis> measure(int axis) const;
    void store(Vec2 position);
    void place(Vec2 position);

    // Mutable: a read brings them in line with where the content was moved to.
    mutable float x_ = 0.0f;
    mutable float y_ = 1.0f;  // lists open at the top
};

}  // namespace pk
