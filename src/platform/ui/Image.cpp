/*
 * Supplies the fill amount setter, the lookups that depend on the sprite, and the reflection
 * table. sprite_ is the key into both icons_ and captions_, so switching the sprite changes what
 * icon() and caption() return without touching either map. JSON objects for those maps pass
 * through spriteMap before they reach the setters.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace pk {

void Image::setFillAmount(float amount) {
    // Tested before the clamp, because std::clamp hands NaN back unchanged. Numbers outside the
    // range are accepted and limited: 1.7 is stored as 1.0.
    if (std::isnan(amount)) {
        Log::error("Image on \"" + object().path() + "\": fill amount is not a number; kept " +
                   std::to_string(fillAmount_));
        return;
    }
    assignMarked(fillAmount_, std::clamp(amount, 0.0f, 1.0f));
}

const std::string& Image::icon() const {
    const auto it = icons_.find(sprite_);
    return it == icons_.end() ? icon_ : it->second;
}

const std::string& Image::caption() const {
    // Static, so the reference returned for a sprite without a caption outlives the call.
    static const std::string none;
    const auto it = captions_.find(sprite_);
    return it == captions_.end() ? none : it->second;
}

namespace {
// {"sprite name": "text", ...}
std::map<std::string, std::string> spriteMap(const Json& value, const char* what) {
    if (!value.is_object()) detail::badValue(value, std::string("an object of sprite names to ") + what);
    std::map<std::string, std::string> out;
    for (const auto& [sprite, entry] : value.items()) {
        if (!entry.is_string()) detail::badValue(entry, std::string("one of the ") + what + " as a string");
        out[sprite] = entry.get<std::string>();
    }
    return out;
}
}  // namespace

void Image::reflect(Reflector<Image>& r) {
    // The "icons" and "captions" setters pass on a whole new map, so entries are replaced
    // together, not merged.
    r.field("sprite", &Image::sprite_, &Image::setSprite)
        .field("color", &Image::color_, &Image::setColor)
        .field("fillAmount", &Image::fillAmount_, &Image::setFillAmount)
        .field("raycastTarget", &Image::raycastTarget)
        .field("shadow", &Image::shadow)
        .field("role", &Image::role)
        .field("icon", &Image::icon_, &Image::setIcon)
        .field("iconColor", &Image::iconColor_, &Image::setIconColor)
        .setter("icons", [](Image& image, const Json& value, const FieldSource&) { image.setIcons(spriteMap(value, "icon names")); })
        .setter("captions",
                [](Image& image, const Json& value, const FieldSource&) { image.setCaptions(spriteMap(value, "captions")); })
        .method("setFillAmount", &Image::setFillAmount)
        .method("setSprite", &Image::setSprite);
}

}  // namespace pk
