#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace pk {

void ScrollRect::store(Vec2 p) {
    if (std::isnan(p.x) || std::isnan(p.y)) {
        Log::error("ScrollRect on \"" + object().path() + "\": position is not a number; kept where it was");
        return;
    }
    p = Vec2(std::clamp(p.x, 0.0f, 1.0f), std::clamp(p.y, 0.0f, 1.0f));
    if (p.x == x_ && p.y == y_) return;
    x_ = p.x;
    y_ = p.y;
    onValueChanged.invokeAt("ScrollRect on \"" + object().path() + "\"", p);
}

void ScrollRect::setHorizontalNormalizedPosition(float x) { store(Vec2(x, y_)); }
void ScrollRect::setVerticalNormalizedPosition(float y) { store(Vec2(x_, y)); }
void ScrollRect::setNormalizedPosition(Vec2 position) { store(position); }

void ScrollRect::reflect(Reflector<ScrollRect>& r) {
    r.field("horizontalNormalizedPosition", &ScrollRect::x_)
        .field("verticalNormalizedPosition", &ScrollRect::y_)
        .method("setHorizontalNormalizedPosition", &ScrollRect::setHorizontalNormalizedPosition)
        .method("setVerticalNormalizedPosition", &ScrollRect::setVerticalNormalizedPosition)
        .method("stopMovement", &ScrollRect::stopMovement);
}

}  // namespace pk
