/*
 * Exposes the box's fields by name, each bound straight to its public member with no setter, so
 * nothing is range-checked here; UiLayout clamps opacity to 0..1 when it reads it.
 */
#include "platform/ui/RectTransform.h"

namespace pk {

void RectTransform::reflect(Reflector<RectTransform>& r) {
    r.field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta)
        .field("pivot", &RectTransform::pivot)
        .field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("onTop", &RectTransform::onTop)
        .field("minMm", &RectTransform::minMm)
        .field("opacity", &RectTransform::opacity)
        .field("sizeMm", &RectTransform::sizeMm)
        .field("forcedRebuilds", &RectTransform::forcedRebuilds);
}

}  // namespace pk
