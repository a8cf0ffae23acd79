#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace pk {

void Image::setFillAmount(float amount) {
    if (std::isnan(amount)) {
        Log::error("Image on \"" + object().path() + "\": fill amount is not a number; kept " +
                   std::to_string(fillAmount_));
        return;
    }
    assignMarked(fillAmount_, std::clamp(amount, 0.0f, 1.0f));
}

void Image::reflect(Reflector<Image>& r) {
    r.field("sprite", &Image::sprite_, &Image::setSprite)
        .field("color", &Image::color_, &Image::setColor)
        .field("fillAmount", &Image::fillAmount_, &Image::setFillAmount)
        .field("raycastTarget", &Image::raycastTarget)
        .method("setFillAmount", &Image::setFillAmount)
        .method("setSprite", &Image::setSprite);
}

}  // namespace pk
