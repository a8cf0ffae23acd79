#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/WidgetEvent.h"

namespace pk {

// A scrolling view over `content`. Positions are normalised 0..1 (0 = left / bottom);
// onValueChanged runs with both positions whenever either moves.
class ScrollRect : public Component {
    PK_COMPONENT(ScrollRect)
public:
    Ref<RectTransform> content;
    Vec2 velocity{0.0f, 0.0f};
    bool horizontal = true;
    bool vertical = true;
    WidgetEvent<Vec2> onValueChanged;

    float horizontalNormalizedPosition() const { return x_; }
    float verticalNormalizedPosition() const { return y_; }
    Vec2 normalizedPosition() const { return Vec2(x_, y_); }

    void setHorizontalNormalizedPosition(float x);
    void setVerticalNormalizedPosition(float y);
    void setNormalizedPosition(Vec2 position);
    // Ends any fling.
    void stopMovement() { velocity = Vec2(0.0f, 0.0f); }

    static void reflect(Reflector<ScrollRect>& r);

private:
    void store(Vec2 position);

    float x_ = 0.0f;
    float y_ = 1.0f;  // lists open at the top
};

}  // namespace pk
