/*
 * Holds what an image shows and feeds it from scene data; sprite, colour, fill and icons change
 * through setters that mark the component changed.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace pk {

void Image::setFillAmount(float amount) {
    // Tested first because clamp would let NaN through.
    if (std::isnan(amount)) {
        Log::error("Image on \"" + object().path() + "\": fill amount is not a number; kept " +
                   std::to_string(fillAmount_));
        return;
    }
    assignMarked(fillAmount_, std::clamp(amount, 0.0f, 1.0f));
}

const std::string& Image::icon() const {
    // Static, so the reference returned for a sprite without an icon stays valid after the call.
    static const std::string none;
    const auto it = icons_.find(sprite_);
    return it == icons_.end() ? none : it->second;
}

void Image::reflect(Reflector<Image>& r) {
    // The first three fields name their setters, so loaded values get the same clamping and change
    // marks as calls from code.
    r.field("sprite", &Image::sprite_, &Image::setSprite)
        .field("color", &Image::color_, &Image::setColor)
        .field("fillAmount", &Image::fillAmount_, &Image::setFillAmount)
        .field("raycastTarget", &Image::raycastTarget)
        .field("shadow", &Image::shadow)
        // {"sprite name": "icon", ...}
        .setter("icons",
                [](Image& image, const Json& value, const FieldSource&) {
                    if (!value.is_object()) detail::badValue(value, "an object of sprite names to icons");
                    // Collected in a local map, so the image's icons are replaced as a whole, not
                    // merged with the old ones.
                    std::map<std::string, std::string> icons;
                    for (const auto& [sprite, icon] : value.items()) {
                        if (!icon.is_string()) detail::badValue(icon, "an icon as a string");
                        icons[sprite] = icon.get<std::string>();
                    }
                    image.setIcons(std::move(icons));
                })
        .method("setFillAmount", &Image::setFillAmount)
        .method("setSprite", &Image::setSprite);
}

}  // namespace pk
